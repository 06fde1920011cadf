#include "VBlankFrameClock.h"

#include <algorithm>

/** One attached component: JUCE's link to the refresh of whatever window shows it. */
struct VBlankFrameClock::Attachment
{
    Attachment (juce::Component& component, VBlankFrameClock& clock)
        : vBlank (&component, [&clock] { clock.refreshTick (juce::Time::getMillisecondCounterHiRes()); })
    {
    }

    juce::VBlankAttachment vBlank;
};

VBlankFrameClock::VBlankFrameClock (int framesPerSecond, std::function<void()> frame)
    : periodMs (1000.0 / (double) juce::jmax (1, framesPerSecond))
    , onFrame (std::move (frame))
{
}

VBlankFrameClock::~VBlankFrameClock()
{
    stopTimer();

    while (!attachments.empty())
        detach (*attachments.begin()->first);
}

void VBlankFrameClock::attach (juce::Component& component)
{
    if (attachments.count (&component) != 0)
        return;

    attachments.emplace (&component, std::make_unique<Attachment> (component, *this));
    component.addComponentListener (this);
    updateSource();
}

void VBlankFrameClock::detach (juce::Component& component)
{
    const auto found = attachments.find (&component);

    if (found == attachments.end())
        return;

    component.removeComponentListener (this);
    attachments.erase (found);
    updateSource();
}

void VBlankFrameClock::start()
{
    if (running)
        return;

    running = true;
    dueMs = juce::Time::getMillisecondCounterHiRes();
    updateSource();
}

void VBlankFrameClock::stop()
{
    running = false;
    stopTimer();
}

void VBlankFrameClock::refreshTick (double nowMs)
{
    // The refresh ticks faster than the frames and not on their beat: a frame runs on the first
    // tick within a quarter period of its time, and the next is due one period after the last
    // was due, so the frames keep their rate on average.
    if (!running || nowMs + 0.25 * periodMs < dueMs)
        return;

    runFrame (nowMs);
}

void VBlankFrameClock::runFrame (double nowMs)
{
    // After a stall (a blocked message thread, a window that was not refreshed) the frames go on
    // from now rather than catching up on every frame missed.
    dueMs = nowMs - dueMs > periodMs ? nowMs + periodMs : dueMs + periodMs;

    if (onFrame)
        onFrame();
}

void VBlankFrameClock::timerCallback()
{
    runFrame (juce::Time::getMillisecondCounterHiRes());
}

void VBlankFrameClock::componentParentHierarchyChanged (juce::Component&)
{
    updateSource();
}

void VBlankFrameClock::componentBeingDeleted (juce::Component& component)
{
    detach (component);
}

void VBlankFrameClock::updateSource()
{
    const auto onWindow = std::any_of (attachments.begin(), attachments.end(),
                                       [] (const auto& entry) { return entry.first->getPeer() != nullptr; });

    if (!running || onWindow)
        stopTimer();
    else if (!isTimerRunning())
        startTimer (juce::roundToInt (periodMs));
}
