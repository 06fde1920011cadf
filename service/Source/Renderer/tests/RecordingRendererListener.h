#pragma once

#include "Renderer/RendererBase.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

/** Records the calls a renderer makes as lines of text: "formats <names joined by |>",
    "active <name>" and, for the hosts that start with the prefix given, "added <host>" and
    "removed <host>" (an empty prefix takes every host). Other tests may announce servers on the loopback interface at
   any time, so a test that does not look at targets records none. Any thread. */
class RecordingRendererListener : public RendererBase::Listener
{
public:
    explicit RecordingRendererListener (std::optional<juce::String> prefix = std::nullopt)
        : targetPrefix (std::move (prefix))
    {
    }

    void targetAdded (const juce::String& target) override { recordTarget ("added ", target); }
    void targetRemoved (const juce::String& target) override { recordTarget ("removed ", target); }
    void monitoringFormatsChanged (juce::StringArray formats) override
    {
        record ("formats " + formats.joinIntoString ("|"));
    }
    void activeMonitoringFormatChanged (const juce::String& format) override { record ("active " + format); }

    /** Waits until the event has been recorded at least count times. */
    bool waitFor (const juce::String& event, size_t count = 1,
                  std::chrono::milliseconds timeout = std::chrono::seconds (20))
    {
        std::unique_lock<std::mutex> lock (mutex);
        return changed.wait_for (lock, timeout, [&] { return countUnlocked (event) >= count; });
    }

    /** Waits until at least count events have been recorded. */
    bool waitForCount (size_t count, std::chrono::milliseconds timeout = std::chrono::seconds (20))
    {
        std::unique_lock<std::mutex> lock (mutex);
        return changed.wait_for (lock, timeout, [&] { return recorded.size() >= count; });
    }

    size_t count (const juce::String& event)
    {
        std::lock_guard<std::mutex> lock (mutex);
        return countUnlocked (event);
    }

    std::vector<juce::String> events()
    {
        std::lock_guard<std::mutex> lock (mutex);
        return recorded;
    }

    void clear()
    {
        std::lock_guard<std::mutex> lock (mutex);
        recorded.clear();
    }

private:
    void recordTarget (const juce::String& kind, const juce::String& target)
    {
        if (targetPrefix.has_value() && target.startsWith (*targetPrefix))
            record (kind + target);
    }

    void record (const juce::String& event)
    {
        {
            std::lock_guard<std::mutex> lock (mutex);
            recorded.push_back (event);
        }
        changed.notify_all();
    }

    size_t countUnlocked (const juce::String& event) const
    {
        return static_cast<size_t> (std::count (recorded.begin(), recorded.end(), event));
    }

    const std::optional<juce::String> targetPrefix;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<juce::String> recorded;
};
