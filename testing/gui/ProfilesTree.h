#pragma once

#include "model/IDs.h"
#include "values/ValueModelFactory.h"
#include "values/ValueModelService.h"

#include <memory>
#include <vector>

namespace corvane::test
{
/** One profile slot: key, name, position (void: no "profileIndex"), valid and SoundID flags
    (void: no such param). */
struct ProfileSlot
{
    int key;
    juce::String name;
    juce::var position;
    juce::var valid{1};
    juce::var soundId{0};
};

/** A device's `Profiles` tree as the profile managers publish it ("unsavedChanges", "CurProfile"
    0, "profileMgrDone" and one `Profile` per slot), with the value models of the names (at most
    12 of A-Z, 0-9 and space) and of the positions (0 to maxProfiles - 1). Message thread. */
struct ProfilesTree
{
    explicit ProfilesTree (const std::vector<ProfileSlot>& slots, int maxProfiles = 32, int done = 2,
                           bool withPositionModel = true);

    /** The param of that name directly in `Profiles`, or in the slot with that key. */
    juce::ValueTree param (const juce::String& name) const;
    juce::ValueTree slotParam (int key, const juce::String& name) const;

    /** Writes the slot's name and validity, as the device reports them. */
    void setSlot (int key, const juce::String& name, const juce::var& valid) const;

    shared::ValueModelFactory factory;
    std::shared_ptr<shared::ValueModelService> service;
    juce::ValueTree profiles{shared::IDs::Profiles};

private:
    int addRange (const juce::var& min, const juce::var& max, const juce::var& defaultValue, const juce::String& chars);
};
} // namespace corvane::test
