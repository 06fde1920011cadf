/*
 * Builds a Profiles ValueTree with three top-level params and one Profile child per slot, and
 * registers range value models in its own value-model service for slot names and positions. Name
 * and position params carry those models' ids in their key property. param and slotParam find
 * params by name, slotParam first picking the slot whose index equals the key; setSlot writes
 * through slotParam.
 */
#include "ProfilesTree.h"

#include "values/RangeValueModelFactory.h"

namespace corvane::test
{
namespace
{
namespace IDs = shared::IDs;

// The param is returned so callers can add further properties such as key.
juce::ValueTree addParam (juce::ValueTree parent, const juce::String& name, const juce::var& value)
{
    juce::ValueTree param (IDs::param);
    param.setProperty (IDs::name, name, nullptr);
    param.setProperty (IDs::value, value, nullptr);
    parent.appendChild (param, nullptr);
    return param;
}
} // namespace

ProfilesTree::ProfilesTree (const std::vector<ProfileSlot>& slots, int maxProfiles, int done, bool withPositionModel)
{
    factory.addStrategy (std::make_shared<shared::RangeValueModelFactory>());
    service = shared::ValueModelService::make (factory);
    // Name model: 1 to 12 characters from the given set, defaulting to "NEW PROFILE".
    const auto nameModel = addRange (1, 12, "NEW PROFILE", " ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    // Example: maxProfiles 32 gives positions 0 to 31 with default 0; without the model no service
    // entry is made and position params get 9999 as key.
    const auto positionModel = withPositionModel ? addRange (0, maxProfiles - 1, 0, {}) : 9999;

    addParam (profiles, IDs::unsavedChanges, 0);
    addParam (profiles, IDs::currentProfileKey, 0);
    addParam (profiles, IDs::ProfileManagerDone, done);

    // Slots keep the vector's order, and each slot's index property holds its key.
    for (const auto& s : slots)
    {
        juce::ValueTree slot (IDs::Profile);
        slot.setProperty (IDs::index, s.key, nullptr);
        addParam (slot, IDs::ProfileName, s.name).setProperty (IDs::key, nameModel, nullptr);

        // A void field leaves its param out; by the struct's defaults, position is void while
        // valid is 1 and soundId is 0.
        if (!s.position.isVoid())
            addParam (slot, IDs::ProfileIndex, s.position).setProperty (IDs::key, positionModel, nullptr);

        if (!s.valid.isVoid())
            addParam (slot, IDs::ProfileValid, s.valid);

        if (!s.soundId.isVoid())
            addParam (slot, IDs::SoundIdProfile, s.soundId);

        profiles.appendChild (slot, nullptr);
    }
}

juce::ValueTree ProfilesTree::param (const juce::String& name) const
{
    return profiles.getChildWithProperty (IDs::name, name);
}

juce::ValueTree ProfilesTree::slotParam (int key, const juce::String& name) const
{
    // An unknown key yields an invalid slot tree, so the param lookup is invalid too.
    return profiles.getChildWithProperty (IDs::index, key).getChildWithProperty (IDs::name, name);
}

void ProfilesTree::setSlot (int key, const juce::String& name, const juce::var& valid) const
{
    // Writes to the slot's existing name and validity params; the slot must have been built with
    // both.
    slotParam (key, IDs::ProfileName).setProperty (IDs::value, name, nullptr);
    slotParam (key, IDs::ProfileValid).setProperty (IDs::value, valid, nullptr);
}

int ProfilesTree::addRange (const juce::var& min, const juce::var& max, const juce::var& defaultValue,
                            const juce::String& chars)
{
    juce::ValueTree entry (IDs::key);
    entry.setProperty (IDs::min, min, nullptr);
    entry.setProperty (IDs::max, max, nullptr);
    entry.setProperty (IDs::defaultValue, defaultValue, nullptr);

    // With characters the model restricts text to them; without, it is a numeric range stepping by
    // 1.
    if (chars.isNotEmpty())
        entry.setProperty (IDs::validChars, chars, nullptr);
    else
        entry.setProperty (IDs::interval, 1, nullptr);

    juce::ValueTree vm (IDs::vm);
    vm.setProperty (IDs::type, IDs::range, nullptr);
    vm.appendChild (entry, nullptr);
    // Returns the id the service assigns, which callers store as the param's key.
    return service->createValueModel (vm)->vmId;
}
} // namespace corvane::test
