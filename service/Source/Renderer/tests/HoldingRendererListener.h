#pragma once

#include "RecordingRendererListener.h"

#include "testing/renderer/RendererBytes.h"
#include "testing/renderer/ScriptedRendererServer.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace corvane::test
{
/** A layout update of item 8 holding the names, the first one active. */
inline std::string layoutFrame (const char* type, const std::vector<std::string>& names)
{
    return RendererBytes::frame (type,
                                 RendererBytes::u32 (0) + RendererBytes::u32 (0) +
                                     RendererBytes::singleEntryList (8, 0, RendererBytes::layoutBlob (names, 0, true)));
}

/** The renderer `name`: answers the handshake and the subscription with its layout, then offers a
    second list ending in "hold" and keeps the connection open after the goodbye, as a renderer
    that is slow to close does. */
inline ScriptedRendererServer::Script slowClosingRenderer (const std::string& name)
{
    auto script = ScriptedRendererServer::handshake();
    script.push_back (ScriptedRendererServer::awaitFrame ("Subs"));
    script.push_back (ScriptedRendererServer::send (layoutFrame ("Subd", {"[1] " + name})));
    script.push_back (ScriptedRendererServer::send (layoutFrame ("Updd", {"[1] " + name, "[2] hold"})));
    return script;
}

/** A listener that waits inside each announcement of a list ending in "hold" until that hold is
    released (holds are released in the order they began), so the receive thread is busy when the
    link is told goodbye and the link ends only once the listener returns. Records every list as
    "formats <names>". */
class HoldingRendererListener : public RecordingRendererListener
{
public:
    void monitoringFormatsChanged (juce::StringArray formats) override
    {
        RecordingRendererListener::monitoringFormatsChanged (formats);
        if (formats.isEmpty() || formats[formats.size() - 1] != "hold")
            return;
        std::unique_lock<std::mutex> lock (mutex);
        const auto hold = holds++;
        held = true;
        changed.notify_all();
        // Bounded, so a test whose link never asks for the release still ends.
        changed.wait_for (lock, std::chrono::seconds (20), [&] { return released > hold; });
        held = false;
    }

    /** Ends the oldest hold, or the next one to begin. */
    void release()
    {
        std::lock_guard<std::mutex> lock (mutex);
        ++released;
        changed.notify_all();
    }

    bool waitUntilHeld()
    {
        std::unique_lock<std::mutex> lock (mutex);
        return changed.wait_for (lock, std::chrono::seconds (20), [this] { return held; });
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    int holds = 0;
    int released = 0;
    bool held = false;
};

} // namespace corvane::test
