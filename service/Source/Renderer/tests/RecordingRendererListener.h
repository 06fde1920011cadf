#pragma once

#include "Renderer/RendererBase.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

/** Records every call a renderer makes as a line of text: "added <host>", "removed <host>",
    "formats <names joined by |>", "active <name>". Any thread. */
class RecordingRendererListener : public RendererBase::Listener
{
public:
    void targetAdded (const juce::String& target) override { record ("added " + target); }
    void targetRemoved (const juce::String& target) override { record ("removed " + target); }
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

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<juce::String> recorded;
};
