#include "EuCon/EuCon.h"

#include "EuCon/EuConRuntime.h"
#include "EuCon/EuNode.h"

#include <algorithm>

EuCon* EuCon::GetInstance()
{
    static EuCon instance;
    return &instance;
}

int EuCon::RegisterNode (EuNode* node, const tEuString& applicationName)
{
    EuConRuntime::report ({nullptr, "EuCon::RegisterNode", {node, applicationName}});

    if (node == nullptr || std::find (nodes.begin(), nodes.end(), node) != nodes.end())
        return 1;

    nodes.push_back (node);
    return 0;
}

int EuCon::UnregisterNode (EuNode& node)
{
    EuConRuntime::report ({nullptr, "EuCon::UnregisterNode", {&node}});
    const auto found = std::find (nodes.begin(), nodes.end(), &node);

    if (found == nodes.end())
        return 1;

    nodes.erase (found);
    return 0;
}

void EuCon::forget (EuNode& node)
{
    nodes.erase (std::remove (nodes.begin(), nodes.end(), &node), nodes.end());
}
