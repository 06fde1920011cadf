#pragma once

#include "EuCon/EuCommon.h"

#include <vector>

class EuProcessor;

/** A surface-facing application part that holds processors. Message thread only. */
class EuNode : public EuCommon
{
public:
    ~EuNode() override;

    int Freeze();
    int Thaw();
    int RegisterProcessor (EuProcessor& processor);
    int UnregisterProcessor (EuProcessor& processor);
    int UnregisterAllProcessors();
    int SetAppsetForSurface (const tSurfaceID& surface, const tEuString& path);

    /** A runtime callback about the node itself. */
    virtual int OnCallback (tEVT event, void* first, void* second, void* third, int& result);

    const std::vector<EuProcessor*>& getProcessors() const { return processors; }
    bool isFrozen() const { return frozen; }

private:
    friend class EuProcessor;
    void forgetProcessor (EuProcessor& processor);

    std::vector<EuProcessor*> processors;
    bool frozen = false;
};
