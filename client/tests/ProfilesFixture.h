/*
 * Builds a small Profiles tree for tests. The constructor registers a range value-model strategy,
 * creates one name model through the service, and then adds four Profile slots whose name param
 * points at that model by its vmId. Each slot has an index property and a ProfileName param; a
 * ProfileIndex param is added only when a row is given. The factory must be declared before the
 * service, because the service's member initializer is built from it.
 */
#pragma once

#include "model/IDs.h"
#include "values/RangeValueModelFactory.h"
#include "values/ValueModelService.h"

namespace corvane::test
{
/** A Profiles tree whose names follow a text model (at most 12 of A-Z, 0-9 and space), with the
    slots: 0 "ROOM A" at row 1, 1 unnamed, 2 "ROOM B" at row 0, 3 "NO ROW" without a position. */
struct ProfilesFixture
{
    ProfilesFixture()
    {
        // Registered before createValueModel, because the vm tree built below has type range.
        factory.addStrategy (std::make_shared<shared::RangeValueModelFactory>());
        juce::ValueTree entry (shared::IDs::key);
        entry.setProperty (shared::IDs::min, 1, nullptr);
        entry.setProperty (shared::IDs::max, 12, nullptr);
        entry.setProperty (shared::IDs::defaultValue, "NEW PROFILE", nullptr);
        entry.setProperty (shared::IDs::validChars, " ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", nullptr);
        juce::ValueTree vm (shared::IDs::vm);
        vm.setProperty (shared::IDs::type, shared::IDs::range, nullptr);
        vm.appendChild (entry, nullptr);
        // Every slot's name param stores this vmId under key, which is how a reader of a slot
        // finds the model that limits its name.
        const auto nameModel = service->createValueModel (vm)->vmId;

        addSlot (0, "ROOM A", 1, nameModel);
        // An empty name with a row gives the form of an unused slot.
        addSlot (1, "", 3, nameModel);
        addSlot (2, "ROOM B", 0, nameModel);
        // A default var is void, so addSlot adds no ProfileIndex param for this slot.
        addSlot (3, "NO ROW", {}, nameModel);
    }

    void addSlot (int index, const juce::String& name, const juce::var& row, int nameModel)
    {
        juce::ValueTree slot (shared::IDs::Profile);
        slot.setProperty (shared::IDs::index, index, nullptr);
        slot.appendChild (juce::ValueTree (shared::IDs::param)
                              .setProperty (shared::IDs::name, shared::IDs::ProfileName, nullptr)
                              .setProperty (shared::IDs::key, nameModel, nullptr)
                              .setProperty (shared::IDs::value, name, nullptr),
                          nullptr);

        // Void means no position: the param is left out entirely rather than holding an empty
        // value.
        if (!row.isVoid())
            slot.appendChild (juce::ValueTree (shared::IDs::param)
                                  .setProperty (shared::IDs::name, shared::IDs::ProfileIndex, nullptr)
                                  .setProperty (shared::IDs::value, row, nullptr),
                              nullptr);

        profiles.appendChild (slot, nullptr);
    }

    shared::ValueModelFactory factory;
    std::shared_ptr<shared::ValueModelService> service = shared::ValueModelService::make (factory);
    juce::ValueTree profiles{shared::IDs::Profiles};
};

} // namespace corvane::test
