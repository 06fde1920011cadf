/*
 * Tracks a processor's controls and its parent node. On destruction it tells each control the
 * processor is gone and takes itself out of a node that still lists it. Adding and removing go
 * through the shared join and leave helpers, and the result of each decides the return value.
 * Every runtime callback defaults to returning 0.
 */
#include "EuCon/EuProcessor.h"

#include "EuCon/EuConMembers.h"
#include "EuCon/EuControl.h"
#include "EuCon/EuNode.h"

EuProcessor::~EuProcessor()
{
    // Controls are told before the node link is dropped. The node pointer is still valid here.
    for (auto* control : controls)
        control->processorGone();

    // Gone without unregistering: the node must not keep a dangling processor.
    if (parent != nullptr)
        parent->forgetProcessor (*this);
}

int EuProcessor::AddControl (EuControl& control)
{
    report ("AddControl", {&control});

    // Gives 1 when the join helper refuses the control.
    return EuConMembers::join (controls, &control) ? 0 : 1;
}

int EuProcessor::RemoveControl (EuControl& control)
{
    report ("RemoveControl", {&control});
    return EuConMembers::leave (controls, &control) ? 0 : 1;
}

void EuProcessor::forgetControl (EuControl& control)
{
    EuConMembers::leave (controls, &control);
}

int EuProcessor::GetParent (EuNode** node)
{
    report ("GetParent");

    if (node == nullptr)
        return 1;

    *node = parent;
    // The out-pointer is written even when there is no node, so it becomes null and the call gives
    // 1.
    return parent != nullptr ? 0 : 1;
}

int EuProcessor::OnConfirmValueCallback (tEVT, unsigned int, unsigned int, unsigned int, unsigned int,
                                         EuPrimitiveControl*, unsigned short, void*)
{
    return 0;
}

int EuProcessor::OnPrimitiveCallback (tEVT, unsigned int, unsigned int, unsigned int, unsigned int, EuPrimitiveControl*,
                                      unsigned short, void*)
{
    return 0;
}

int EuProcessor::OnControlCallback (tEVT, unsigned int, EuControl*, void*)
{
    return 0;
}

int EuProcessor::OnProcessorCallback (tEVT, void*)
{
    return 0;
}

EuControl* EuProcessor::findControl (unsigned int id) const
{
    // A linear search that stops at the first match in the order the controls were added.
    for (auto* control : controls)
        if (control->getId() == id)
            return control;

    return nullptr;
}
