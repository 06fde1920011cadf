/*
 * Process-wide registry of published nodes: both calls report first and then add or remove the
 * node, giving 1 for a null node, a node already there, or a node that was never registered.
 */
#include "EuCon/EuCon.h"

#include "EuCon/EuConMembers.h"
#include "EuCon/EuConRuntime.h"
#include "EuCon/EuNode.h"

EuCon* EuCon::GetInstance()
{
    static EuCon instance;
    return &instance;
}

int EuCon::RegisterNode (EuNode* node, const tEuString& applicationName)
{
    EuConRuntime::report ({nullptr, "EuCon::RegisterNode", {node, applicationName}});

    return node != nullptr && EuConMembers::join (nodes, node) ? 0 : 1;
}

int EuCon::UnregisterNode (EuNode& node)
{
    EuConRuntime::report ({nullptr, "EuCon::UnregisterNode", {&node}});
    return EuConMembers::leave (nodes, &node) ? 0 : 1;
}

void EuCon::forget (EuNode& node)
{
    // Removes the node without reporting anything, for the friend EuNode.
    EuConMembers::leave (nodes, &node);
}
