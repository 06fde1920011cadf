#pragma once

// A profiles panel bound to a small Profiles tree, with a fake device that answers the panel's
// commands in that tree the way the service does.

#include "controller/NetworkController.h"
#include "devices/NetworkDeviceClient.h"
#include "model/IDs.h"
#include "speakerprofiles/ProfilesPanel.h"
#include "testing/MessagePump.h"
#include "testing/gui/AlertAutomation.h"
#include "testing/gui/ProfilesTree.h"
#include "testing/gui/RecordingCommandSender.h"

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

/** The device side of the bench: records every command and, unless told to stay silent,
    answers it a moment later in the tree: a save clears the unsaved flag; a new profile or a save
    to a new one fills the first unused slot with the given name, cut to the name's value model as
    the service cuts it, and makes it current; delete empties the slot. Each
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

    FakeProfileDevice (const ProfilesTree& profilesTree, Model deviceModel)
        : tree (profilesTree)
        , profiles (profilesTree.profiles)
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

    juce::ValueTree param (const juce::String& name) const { return tree.param (name); }
    juce::ValueTree slotParam (int key, const juce::String& name) const { return tree.slotParam (key, name); }
    void setSlot (int key, const juce::String& name, const juce::var& valid) const { tree.setSlot (key, name, valid); }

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

    /** Runs just before the device answers a command (what happens meanwhile elsewhere). */
    std::function<void()> beforeAnswer;

    /** Commands ("cmd <id> <argument>") and, through the bench, the changes of "CurProfile" and
        "profileMgrDone", in the order they happened. */
    juce::StringArray events;

private:
    void answer (int id, const juce::var& argument)
    {
        namespace IDs = shared::IDs;

        if (beforeAnswer)
            beforeAnswer();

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
                        setSlot (key, storedName (key, argument.toString()), 1);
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

    /** The name as the device keeps it: upper case, cut and filtered by the name's model. */
    juce::String storedName (int key, const juce::String& name) const
    {
        const auto nameModel =
            tree.service->getValueModel (slotParam (key, shared::IDs::ProfileName)[shared::IDs::key]);
        return nameModel != nullptr ? nameModel->constrain (name.toUpperCase()).toString() : name.toUpperCase();
    }

    const ProfilesTree& tree;
    juce::ValueTree profiles;
    Model model;
    RecordingCommandSender recorder;
    int flagshipReport = 1;
    std::shared_ptr<int> lifetime = std::make_shared<int>();
};

/** The panel bound to a ProfilesTree, the fake device behind the panel's sender, and the
    panel's waits on a device mirror of its own (the tree is outside any node, so the early
    record goes nowhere; the order of the tree's changes is what the tests read). */
struct ProfilesPanelBench : private juce::ValueTree::Listener
{
    /** How long the panel waits for a report here. */
    static constexpr int timeoutMs = 400;

    static std::vector<ProfileSlot> defaultSlots()
    {
        return {{0, "ROOM A", 0},    {1, "ROOM B", 1}, {2, "NEARFIELD", 2}, {3, "", 3, 0},
                {4, "BROKEN", 4, 0}, {5, "MIX", 5},    {6, "", 6, 0}};
    }

    explicit ProfilesPanelBench (std::vector<ProfileSlot> slots = defaultSlots(), int maxProfiles = 32,
                                 FakeProfileDevice::Model deviceModel = FakeProfileDevice::Model::flagship,
                                 bool withPositionModel = true)
        // At rest the flagship's flag holds its last report, the compact device's its ready value.
        : tree (slots, maxProfiles, deviceModel == FakeProfileDevice::Model::flagship ? 2 : 1, withPositionModel)
        , device (tree, deviceModel)
    {
        profiles.addListener (this);
        panel.setBounds (0, 0, 320, 420);
        panel.setDeviceClient (&deviceClient, timeoutMs);
        bind();
    }

    ~ProfilesPanelBench() override { profiles.removeListener (this); }

    void bind() { panel.setModel (profiles, juce::ValueTree (shared::IDs::CMDs), service, device.getSender()); }

    ProfileComponent* tile (int key) const { return panel.getTileWithKey (key); }

    juce::var current() const { return device.param (shared::IDs::currentProfileKey)[shared::IDs::value]; }

    void setUnsaved (bool unsaved)
    {
        device.param (shared::IDs::unsavedChanges).setProperty (shared::IDs::value, unsaved, nullptr);
    }

    /** Pumps until the events reach that count, then past the panel's wait for a report and what
        was posted meanwhile, for anything late; the events joined by ", ". */
    juce::String settledEvents (int count)
    {
        pumpUntil ([&] { return device.events.size() >= count; }, 5000);
        pumpPosted (3);
        pumpPastDelay (timeoutMs);
        pumpPosted (3);
        return device.events.joinIntoString (", ");
    }

    ProfilesTree tree;
    std::shared_ptr<shared::ValueModelService> service = tree.service;
    juce::ValueTree profiles = tree.profiles;
    juce::ValueTree uiState{"MainWindow"};
    FakeProfileDevice device;
    corvane::network::NetworkController controller{corvane::network::NetworkConfiguration ("_servus._test"),
                                                   {9, corvane::network::NodeType::ControlClient, "client", false, 0}};
    shared::NetworkDeviceClient deviceClient{controller, nullptr, nullptr};
    ProfilesPanel panel{uiState};

private:
    void valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& property) override
    {
        namespace IDs = shared::IDs;
        const auto name = changed[IDs::name].toString();

        if (property == IDs::value && changed.getParent() == profiles &&
            (name == IDs::currentProfileKey || name == IDs::ProfileManagerDone))
            device.events.add (name + "=" + changed[IDs::value].toString());
    }
};
} // namespace corvane::test
