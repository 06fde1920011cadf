/*
 * Wraps an EuCon switch array as a bank of owned ControlSwitch keys, each found by the member id
 * the array gives its control. Set-up writes attributes and the id, then joins the processor;
 * value requests reach a key from the message thread, and surface presses reach its switch
 * binding.
 */
#include "SoftKeyContainer.h"

SoftKeyContainer::SoftKeyContainer (tEuString persistenceId, tEuString name, ExProcessor* processorToUse)
    : ControlWrapper (persistenceId, name, processorToUse)
{
}

SoftKeyContainer::~SoftKeyContainer()
{
    // Clearing here deletes every key before the base wrapper's destructor runs.
    switches.clear();
}

void SoftKeyContainer::initialise (unsigned int id)
{
    addSetUp (std::nullopt, id);
}

void SoftKeyContainer::initialise (unsigned int id, int attr35)
{
    addSetUp (attr35, id);
}

void SoftKeyContainer::addSetUp (std::optional<int> attr35, unsigned int id)
{
    control.SetAttribute2 (56, 1, false);

    if (attr35.has_value())
        control.SetAttribute2 (35, *attr35, false);

    // The id is set before the array joins the processor.
    control.SetId (id);
    addToProcessor();
}

ControlSwitch* SoftKeyContainer::addSoftKey (tEuString name, tEuString persistenceId)
{
    if (processor == nullptr)
        return nullptr;

    auto key = std::make_unique<ControlSwitch> (persistenceId.empty() ? name : persistenceId, name, processor);
    return addSoftKey (std::move (key));
}

ControlSwitch* SoftKeyContainer::addSoftKey (std::unique_ptr<ControlSwitch>&& key)
{
    if (processor == nullptr || key == nullptr)
        return nullptr;

    unsigned int memberId = 0;
    // PushBack fills memberId, the map's key. The control's address stays valid after the
    // unique_ptr moves into the map, since only the owning pointer moves.
    control.PushBack (&key->control, memberId);
    auto& stored = switches[memberId];
    stored = std::move (key);
    return stored.get();
}

void SoftKeyContainer::valueChangeRequest (int value, unsigned int memberId)
{
    if (auto* key = getSwitch (memberId))
        key->showValue (value);
}

void SoftKeyContainer::onValueChange (unsigned int primitiveIndex, unsigned int memberId)
{
    auto* key = getSwitch (memberId);

    if (key == nullptr || primitiveIndex != 0)
        return;

    key->switchBinding.onValueChange();
}

ControlSwitch* SoftKeyContainer::getSwitch (unsigned int memberId) const
{
    const auto found = switches.find (memberId);
    return found != switches.end() ? found->second.get() : nullptr;
}
