/*
 * Keeps a node's processor list and each processor's back pointer to the node in step. Registering
 * takes a processor away from any earlier node first. Unregistering one, clearing all or
 * destroying the node sets the affected parents to null. Freeze and Thaw only set a flag and
 * report. The layout call only reports, and the default callback returns 0.
 */
#include "EuCon/EuNode.h"

#include "EuCon/EuCon.h"
#include "EuCon/EuConMembers.h"
#include "EuCon/EuProcessor.h"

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

    // Registering again with the same node is refused with 1 and changes nothing.
    if (processor.getParentNode() == this)
        return 1;

    // A processor belongs to one node at a time.
    if (auto* previous = processor.getParentNode())
        previous->forgetProcessor (processor);

    EuConMembers::join (processors, &processor);
    processor.setParent (this);
    return 0;
}

int EuNode::UnregisterProcessor (EuProcessor& processor)
{
    report ("UnregisterProcessor", {&processor});
    // A processor that is not in this node's list gives 1 and keeps its parent.
    if (!EuConMembers::leave (processors, &processor))
        return 1;

    processor.setParent (nullptr);
    return 0;
}

int EuNode::UnregisterAllProcessors()
{
    report ("UnregisterAllProcessors");

    // Parents are reset before the list is emptied, while the pointers can still be reached.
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
    EuConMembers::leave (processors, &processor);
}

int EuNode::OnCallback (tEVT, void*, void*, void*, int&)
{
    return 0;
}
