#include "EuCon/EuNode.h"

#include "EuCon/EuCon.h"
#include "EuCon/EuProcessor.h"

#include <algorithm>

EuNode::~EuNode()
{
    // Neither a processor that outlives its node nor the instance may point at it.
    for (auto* processor : processors)
        processor->setParent (nullptr);

    EuCon::GetInstance()->forget (*this);
}

int EuNode::Freeze()
{
    frozen = true;
    report ("Freeze");
    return 0;
}

int EuNode::Thaw()
{
    frozen = false;
    report ("Thaw");
    return 0;
}

int EuNode::RegisterProcessor (EuProcessor& processor)
{
    report ("RegisterProcessor", {&processor});

    if (std::find (processors.begin(), processors.end(), &processor) != processors.end())
        return 1;

    if (auto* previous = processor.getParentNode())
        previous->UnregisterProcessor (processor);

    processors.push_back (&processor);
    processor.setParent (this);
    return 0;
}

int EuNode::UnregisterProcessor (EuProcessor& processor)
{
    report ("UnregisterProcessor", {&processor});
    const auto found = std::find (processors.begin(), processors.end(), &processor);

    if (found == processors.end())
        return 1;

    processors.erase (found);
    processor.setParent (nullptr);
    return 0;
}

int EuNode::UnregisterAllProcessors()
{
    report ("UnregisterAllProcessors");

    for (auto* processor : processors)
        processor->setParent (nullptr);

    processors.clear();
    return 0;
}

int EuNode::SetAppsetForSurface (const tSurfaceID& surface, const tEuString& path)
{
    report ("SetAppsetForSurface", {surface.first, surface.second, path});
    return 0;
}

void EuNode::forgetProcessor (EuProcessor& processor)
{
    processors.erase (std::remove (processors.begin(), processors.end(), &processor), processors.end());
}

int EuNode::OnCallback (tEVT, void*, void*, void*, int&)
{
    return 0;
}
