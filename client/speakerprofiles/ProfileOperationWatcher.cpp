#include "ProfileOperationWatcher.h"

#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"

namespace IDs = shared::IDs;

ProfileOperationWatcher::ProfileOperationWatcher (shared::NetworkDeviceClient& client, const juce::ValueTree& profiles,
                                                  std::function<void (bool)> onFinished, int timeoutMs)
    : callback (std::move (onFinished))
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto tree = profiles;
    doneParam = shared::ValueTreeHelpers::getParameter (tree, IDs::ProfileManagerDone, false);

    if (!doneParam.isValid())
    {
        juce::Logger::writeToLog ("Profile operation not watched: no " + IDs::ProfileManagerDone);
        return;
    }

    // The 0 goes out at once, ahead of the command the caller sends next: held back in the
    // mirror's batch it could reach the service after the device's report and erase it.
    doneParam.setProperty (IDs::value, 0, nullptr);
    const auto node = shared::ValueTreeHelpers::getParentOfType (tree, IDs::Node);

    if (!node.hasProperty (IDs::uid) || !client.sendPendingChanges ((juce::int64) node[IDs::uid]))
        juce::Logger::writeToLog ("Profile operation: the device's node is not connected");

    doneParam.addListener (this);
    startTimer (juce::jmax (1, timeoutMs));
}

ProfileOperationWatcher::~ProfileOperationWatcher()
{
    cancelPendingUpdate();
    stopTimer();
    doneParam.removeListener (this);
}

void ProfileOperationWatcher::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree == doneParam && property == IDs::value && (double) tree[IDs::value] > 0.0)
        finish (true);
}

void ProfileOperationWatcher::timerCallback()
{
    juce::Logger::writeToLog ("Profile operation not confirmed");
    finish (false);
}

void ProfileOperationWatcher::finish (bool confirmed)
{
    if (finished)
        return;

    finished = true;
    result = confirmed;
    stopTimer();
    doneParam.removeListener (this);
    triggerAsyncUpdate();
}

void ProfileOperationWatcher::handleAsyncUpdate()
{
    // Taken out first: the callback may destroy this watcher.
    auto call = std::move (callback);
    callback = nullptr;

    if (call)
        call (result);
}
