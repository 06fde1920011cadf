#pragma once

#include "EuCon/EuNode.h"

#include <juce_core/juce_core.h>

/** The EuCon node under which the bridge registers one device's processors and channel strips. It
    has no state of its own and ignores the runtime's callbacks about itself. */
class ExNode : public EuNode
{
public:
    ExNode() = default;

    int OnCallback (tEVT event, void* first, void* second, void* third, int& result) override;

private:
    JUCE_DECLARE_NON_COPYABLE (ExNode)
};
