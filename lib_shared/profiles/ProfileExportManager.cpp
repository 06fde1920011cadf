/*
 * Exports one profile slot of a device to a file. When the slot is already active, exportProfile
 * writes at once; otherwise it clears "profileMgrDone", listens for a positive value, arms a timer
 * and selects the slot, and whichever comes first, the report or the timer, ends the wait.
 * exportToFile copies the device's properties and its exportable State children into a fresh
 * Devices > Device > State tree and serialises it. exportFile, waitingForDevice and the listener
 * are shared by these paths, and runningCallbacks keeps a listener alive while its own callback
 * runs.
 */
#include "profiles/ProfileExportManager.h"

#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"
#include "profiles/ProfileSerDes.h"

namespace shared
{
/** Ends the wait for a device that does not report its switch. */
struct ProfileExportManager::SwitchTimer : juce::Timer
{
    explicit SwitchTimer (ProfileExportManager& m)
        : owner (m)
    {
    }

    // Stopping first makes the timer fire only once.
    void timerCallback() override
    {
        stopTimer();
        owner.switchTimedOut();
    }

    ProfileExportManager& owner;
};

ProfileExportManager::ProfileExportManager (juce::ValueTree& device)
    : deviceTree (device)
    , switchTimer (std::make_unique<SwitchTimer> (*this))
{
}

ProfileExportManager::~ProfileExportManager() = default;

juce::ValueTree ProfileExportManager::getProfilesVt()
{
    return deviceTree.getChildWithName (IDs::State).getChildWithName (IDs::Profiles);
}

void ProfileExportManager::exportProfile (int slotIndex, const juce::File& file)
{
    auto profiles = getProfilesVt();

    if (!profiles.isValid())
    {
        juce::Logger::writeToLog ("Profiles vt not found");
        return;
    }

    auto currentProfile = ValueTreeHelpers::getParameter (profiles, IDs::currentProfileKey, true);

    // Without an active slot nothing happens, and any export already waiting keeps its file and
    // timer.
    if (!currentProfile.isValid() || static_cast<int> (currentProfile.getProperty (IDs::value)) < 0)
        return;

    exportFile = file;
    // A newer export cancels the timer of a waiting one, and its file replaces the pending one.
    switchTimer->stopTimer();

    if (static_cast<int> (currentProfile.getProperty (IDs::value)) == slotIndex)
    {
        waitingForDevice = false;
        replaceListener (nullptr);
        exportToFile();
        return;
    }

    juce::Logger::writeToLog ("UI Select preset: " + juce::String (slotIndex));

    auto done = ValueTreeHelpers::getParameter (profiles, IDs::ProfileManagerDone, true);
    // Cleared before the slot is selected, so only a report made after this point triggers the
    // write.
    done.setProperty (IDs::value, 0, nullptr);

    // The listener stays registered until the next export or the manager's end, but acts only
    // on the first report: it cannot be destroyed from inside its own notification.
    waitingForDevice = true;
    replaceListener (std::make_unique<PropertyListener> (
        done, IDs::value,
        [this] (const juce::var& value)
        {
            // The cleared 0 and every report after the first are ignored.
            if (!waitingForDevice || static_cast<double> (value) <= 0.0)
                return;

            waitingForDevice = false;
            switchTimer->stopTimer();
            // Counting the running callback makes an export started from onExportFinished retire
            // this listener instead of destroying it.
            const juce::ScopedValueSetter<int> running (runningCallbacks, runningCallbacks + 1);
            exportToFile();
        },
        true));

    if (onBeforeSwitch)
        onBeforeSwitch();

    // Clamped to at least 1 ms, so a zero or negative setting still arms the timer.
    switchTimer->startTimer (juce::jmax (1, switchTimeoutMs));
    // Selected last, once the listener and timer are in place, so a report the selection causes at
    // once is already heard.
    currentProfile.setProperty (IDs::value, slotIndex, nullptr);
}

void ProfileExportManager::switchTimedOut()
{
    if (!waitingForDevice)
        return;

    // Copied before being cleared, so the callback is told which export was dropped.
    const auto file = exportFile;
    waitingForDevice = false;
    exportFile = juce::File();
    replaceListener (nullptr);
    juce::Logger::writeToLog ("Profile export abandoned: the device did not switch profile");

    if (onSwitchTimedOut)
        onSwitchTimedOut (file);
}

void ProfileExportManager::replaceListener (std::unique_ptr<PropertyListener> next)
{
    // While a callback runs the old listener is parked in retiredListeners; otherwise the earlier
    // parked ones can be freed.
    if (runningCallbacks > 0)
        retiredListeners.push_back (std::move (profileManagerDoneListener));
    else
        retiredListeners.clear();

    profileManagerDoneListener = std::move (next);
}

bool ProfileExportManager::exportToFile()
{
    // No pending file means nothing to write, e.g. a second call after the first write cleared it.
    if (exportFile == juce::File())
        return false;

    juce::ValueTree root (IDs::Devices);
    // The root takes the properties of the device's parent and the device node its own; of the
    // device's children, only State children are copied.
    root.copyPropertiesFrom (deviceTree.getParent(), nullptr);

    juce::ValueTree device (IDs::Device);
    device.copyPropertiesFrom (deviceTree, nullptr);
    root.appendChild (device, nullptr);

    juce::ValueTree state (IDs::State);
    device.appendChild (state, nullptr);

    juce::Logger::writeToLog ("Starting profile export");

    // Only State children whose type is in exportIdentifiers are copied, each as a deep copy.
    for (const auto& child : deviceTree.getChildWithName (IDs::State))
    {
        if (IDs::exportIdentifiers.contains (child.getType()))
        {
            juce::Logger::writeToLog ("Exporting " + child.getType().toString());
            state.appendChild (child.createCopy(), nullptr);
        }
    }

    const auto file = exportFile;
    // Cleared before serialising, so a repeated call writes nothing and an export started from
    // onExportFinished keeps its own file.
    exportFile = juce::File();
    const bool written = ProfileSerDes::serialise (root, true, file);

    if (onExportFinished)
        onExportFinished (written, file);

    return written;
}
} // namespace shared
