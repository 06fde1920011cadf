#pragma once

#include "EuCon/EuConTypes.h"

#include <vector>

class EuNode;

/** The process-wide EuCon instance, with which nodes become visible to surfaces. Message thread
    only. */
class EuCon
{
public:
    static EuCon* GetInstance();

    /** Publishes the node under an application name. */
    int RegisterNode (EuNode* node, const tEuString& applicationName);

    /** Withdraws the node from the surfaces. */
    int UnregisterNode (EuNode& node);

    /** The published nodes, in the order they were registered. */
    const std::vector<EuNode*>& getNodes() const { return nodes; }

private:
    friend class EuNode;
    EuCon() = default;
    void forget (EuNode& node);

    std::vector<EuNode*> nodes;
};
