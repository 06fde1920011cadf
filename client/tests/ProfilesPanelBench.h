#pragma once

// A profiles panel bound to a small Profiles tree, with a fake device that answers the panel's
// commands in that tree the way the service does.

#include "controller/NetworkController.h"
#include "devices/NetworkDeviceClient.h"
#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"
#include "panels/ProfilesPanel.h"
#include "testing/MessagePump.h"
#include "testing/gui/AlertAutomation.h"
#include "testing/gui/RecordingCommandSender.h"
#include "values/RangeValueModelFactory.h"
#include "values/ValueModelFactory.h"
#include "values/ValueModelService.h"

#include <vector>

namespace corvane::test
{
/** Presses that button of the dialog that is open (or opens) and waits until that dialog has
    gone; another one may follow it. */
inline bool answerDialog (const juce::String& button)
{
    juce::Component::SafePointer<juce::AlertWindow> dialog (AlertAutomation::waitForAlert());

    if (dialog == nullptr || !AlertAutomation::pressButton (button))
        return false;

    return pumpUntil ([&] { return dialog == nullptr || !dialog->isCurrentlyModal(); });
}

/** One slot of the bench: key, name, position (void: no "profileIndex"), valid, SoundID. */
struct BenchSlot
{
    int key;
    juce::String name;
    juce::var position;
    juce::var valid{1};
    juce::var soundId{0};
};

/** The device side of the bench: records every command and, unless told to stay silent,
    answers it a moment later in the tree: a save clears the unsaved flag; a new profile or a save
    to a new one fills the first unused slot (with the device's own name for a new profile, the
    given one for a save to a new one) and makes it current; delete empties the slot. Each
    answer ends with the report on "profileMgrDone": the flagship alternates 2 and 1, the compact
    device sets its ready value 1 (on top of whatever the mirror holds). */
class FakeProfileDevice
{
public:
    enum class Model
    {
        flagship,
        compact
    };

    FakeProfileDevice (juce::ValueTree profilesTree, Model deviceModel)
        : profiles (profilesTree)
        , model (deviceModel)
    {
    }

    std::function<void (int, const juce::var&)> getSender()
    {
        return [this] (int id, const juce::var& argument)
        {
            recorder.getSender() (id, argument);
            events.add ("cmd " + juce::String (id) + " " + argument.toString());

            if (answering)
                juce::MessageManager::callAsync (
                    [this, id, argument, alive = std::weak_ptr<int> (lifetime)]
                    {
                        if (!alive.expired())
                            answer (id, argument);
                    });
        };
    }

    const std::vector<RecordingCommandSender::Command>& getCommands() const { return recorder.getCommands(); }

    /** The commands as "id argument" texts, in order. */
    juce::StringArray commandTexts() const
    {
        juce::StringArray texts;

        for (const auto& command : recorder.getCommands())
            texts.add (juce::String (command.id) + " " + command.argument.toString());

        return texts;
    }

    juce::ValueTree param (const juce::String& name) const
    {
        auto tree = profiles;
        return shared::ValueTreeHelpers::getChildOfTypeAndProperty (tree, shared::IDs::param, shared::IDs::name, name);
    }

    juce::ValueTree slotParam (int key, const juce::String& name) const
    {
        auto slot = profiles.getChildWithProperty (shared::IDs::index, key);
        return shared::ValueTreeHelpers::getChildOfTypeAndProperty (slot, shared::IDs::param, shared::IDs::name, name);
    }

    void setSlot (int key, const juce::String& name, const juce::var& valid)
    {
        slotParam (key, shared::IDs::ProfileName).setProperty (shared::IDs::value, name, nullptr);
        slotParam (key, shared::IDs::ProfileValid).setProperty (shared::IDs::value, valid, nullptr);
    }

    /** Sends the device's report of a finished operation, as answers do. */
    void report()
    {
        namespace IDs = shared::IDs;
        auto done = param (IDs::ProfileManagerDone);

        if (model == Model::flagship)
            done.setProperty (IDs::value, flagshipReport = flagshipReport == 2 ? 1 : 2, nullptr);
        else
            done.setProperty (IDs::value, 1, nullptr);
    }

    bool answering = true;
    juce::String newProfileName{"UNTITLED"};

    /** Commands ("cmd <id> <argument>") and, through the bench, the changes of "CurProfile" and
        "profileMgrDone", in the order they happened. */
    juce::StringArray events;

private:
    void answer (int id, const juce::var& argument)
    {
        namespace IDs = shared::IDs;

        switch (id)
        {
            case ProfilesPanel::saveProfileCommand:
                param (IDs::unsavedChanges).setProperty (IDs::value, 0, nullptr);
                break;

            case ProfilesPanel::newProfileCommand:
            case ProfilesPanel::saveToNewProfileCommand:
                for (const auto& slot : profiles)
                    if (slot.hasType (IDs::Profile) &&
                        slotParam (slot[IDs::index], IDs::ProfileName)[IDs::value].toString().isEmpty())
                    {
                        const int key = slot[IDs::index];
                        setSlot (key, id == ProfilesPanel::newProfileCommand ? newProfileName : argument.toString(), 1);
                        param (IDs::unsavedChanges).setProperty (IDs::value, 0, nullptr);
                        param (IDs::currentProfileKey).setProperty (IDs::value, key, nullptr);
                        break;
                    }

                break;

            case ProfilesPanel::deleteProfileCommand:
                setSlot (argument, {}, 0);
                break;

            default:
                break;
        }

        report();
    }

    juce::ValueTree profiles;
    Model model;
    RecordingCommandSender recorder;
    int flagshipReport = 1;
    std::shared_ptr<int> lifetime = std::make_shared<int>();
};

/** A Profiles tree with name and position models (at most `maxProfiles` positions), the panel
    bound to it and the fake device behind the panel's sender. */
struct ProfilesPanelBench : private juce::ValueTree::Listener
{
    /** How long the panel waits for a report here. */
    static constexpr int timeoutMs = 400;

    static std::vector<BenchSlot> defaultSlots()
    {
        return {{0, "ROOM A", 0},    {1, "ROOM B", 1}, {2, "NEARFIELD", 2}, {3, "", 3, 0},
                {4, "BROKEN", 4, 0}, {5, "MIX", 5},    {6, "", 6, 0}};
    }

    explicit ProfilesPanelBench (std::vector<BenchSlot> slots = defaultSlots(), int maxProfiles = 32,
                                 FakeProfileDevice::Model deviceModel = FakeProfileDevice::Model::flagship,
                                 bool withPositionModel = true)
        : device (profiles, deviceModel)
    {
        namespace IDs = shared::IDs;
        factory.addStrategy (std::make_shared<shared::RangeValueModelFactory>());
        const auto nameModel = addRange (1, 12, "NEW PROFILE", " ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
        const auto positionModel = withPositionModel ? addRange (0, maxProfiles - 1, 0, {}) : 9999;

        addParam (profiles, IDs::unsavedChanges, 0);
        addParam (profiles, IDs::currentProfileKey, 0);
        // At rest the flagship's flag holds its last report, the compact device's its ready value.
        addParam (profiles, IDs::ProfileManagerDone, deviceModel == FakeProfileDevice::Model::flagship ? 2 : 1);

        for (const auto& s : slots)
        {
            juce::ValueTree slot (IDs::Profile);
            slot.setProperty (IDs::index, s.key, nullptr);
            addParam (slot, IDs::ProfileName, s.name).setProperty (IDs::key, nameModel, nullptr);

            if (!s.position.isVoid())
                addParam (slot, IDs::ProfileIndex, s.position).setProperty (IDs::key, positionModel, nullptr);

            if (!s.valid.isVoid())
                addParam (slot, IDs::ProfileValid, s.valid);

            if (!s.soundId.isVoid())
                addParam (slot, IDs::SoundIdProfile, s.soundId);

            profiles.appendChild (slot, nullptr);
        }

        profiles.addListener (this);
        panel.setBounds (0, 0, 320, 420);
        panel.setDeviceClient (&deviceClient, timeoutMs);
        bind();
    }

    ~ProfilesPanelBench() override { profiles.removeListener (this); }

    /** Pumps until the events reach that count, then a little longer for anything late; the
        events joined by ", ". */
    juce::String settledEvents (int count)
    {
        pumpUntil ([&] { return device.events.size() >= count; }, 5000);
        pumpFor (timeoutMs + 200);
        return device.events.joinIntoString (", ");
    }

    void bind() { panel.setModel (profiles, juce::ValueTree (shared::IDs::CMDs), service, device.getSender()); }

    ProfileComponent* tile (int key) const { return panel.getTileWithKey (key); }

    juce::var current() const { return device.param (shared::IDs::currentProfileKey)[shared::IDs::value]; }

    void setUnsaved (bool unsaved)
    {
        device.param (shared::IDs::unsavedChanges).setProperty (shared::IDs::value, unsaved, nullptr);
    }

    shared::ValueModelFactory factory;
    std::shared_ptr<shared::ValueModelService> service = shared::ValueModelService::make (factory);
    juce::ValueTree profiles{shared::IDs::Profiles};
    juce::ValueTree uiState{"MainWindow"};
    FakeProfileDevice device;
    corvane::network::NetworkController controller{corvane::network::NetworkConfiguration ("_servus._test"),
                                                   {9, corvane::network::NodeType::ControlClient, "client", false, 0}};
    shared::NetworkDeviceClient deviceClient{controller, nullptr, nullptr};
    ProfilesPanel panel{uiState};

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override
    {
        namespace IDs = shared::IDs;
        const auto name = tree[IDs::name].toString();

        if (property == IDs::value && tree.getParent() == profiles &&
            (name == IDs::currentProfileKey || name == IDs::ProfileManagerDone))
            device.events.add (name + "=" + tree[IDs::value].toString());
    }

    int addRange (const juce::var& min, const juce::var& max, const juce::var& defaultValue, const juce::String& chars)
    {
        namespace IDs = shared::IDs;
        juce::ValueTree entry (IDs::key);
        entry.setProperty (IDs::min, min, nullptr);
        entry.setProperty (IDs::max, max, nullptr);
        entry.setProperty (IDs::defaultValue, defaultValue, nullptr);

        if (chars.isNotEmpty())
            entry.setProperty (IDs::validChars, chars, nullptr);
        else
            entry.setProperty (IDs::interval, 1, nullptr);

        juce::ValueTree vm (IDs::vm);
        vm.setProperty (IDs::type, IDs::range, nullptr);
        vm.appendChild (entry, nullptr);
        return service->createValueModel (vm)->vmId;
    }

    static juce::ValueTree addParam (juce::ValueTree parent, const juce::String& name, const juce::var& value)
    {
        juce::ValueTree param (shared::IDs::param);
        param.setProperty (shared::IDs::name, name, nullptr);
        param.setProperty (shared::IDs::value, value, nullptr);
        parent.appendChild (param, nullptr);
        return param;
    }
};
} // namespace corvane::test
