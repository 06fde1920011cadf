#pragma once

#include "Renderer/NullRenderer.h"
#include "Renderer/RendererBase.h"
#include "Renderer/RendererDictionary.h"

#include <mutex>
#include <stdexcept>
#include <thread>

namespace corvane::test
{
/** A renderer named like the Dolby one that a test scripts: it announces targets and formats from a
    std::thread of its own, calling its listeners outside any lock as the Dolby renderer does, and records what it is
   asked ("connect <target>", "disconnect", "request <format>"). Registered first in the registry, then a null renderer,
   as the service does; both leave the registry with it. */
class ThreadedTestRenderer : public RendererBase
{
public:
    ThreadedTestRenderer()
        : RendererBase ("DOLBY ATMOS RENDERER", true, true)
    {
        RendererDictionary::getInstance()->addRenderer (this);
        none = std::make_unique<NullRenderer>();
    }

    ~ThreadedTestRenderer() override
    {
        auto* registry = RendererDictionary::getInstance();
        registry->removeRenderer (none.get());
        registry->removeRenderer (this);
    }

    void connectToTarget (juce::String target) override
    {
        record ("connect " + target);

        if (failsConnect)
            throw std::runtime_error ("Dolby Renderer Failed to connect.");
    }

    /** As the Dolby renderer: an empty list is announced on the caller's thread, then the link
        closes. */
    void disconnectFromTarget() override
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            formats.clear();
        }
        callListeners ([] (Listener& listener) { listener.monitoringFormatsChanged ({}); });
        record ("disconnect");
    }

    void getAvailableMonitoringFormats (juce::StringArray& list) const override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        list = formats;
    }

    void getAvailableTargets (juce::StringArray& list) const override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        list.addArray (targets);
    }

    juce::String getActiveMonitoringFormat() override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return active;
    }

    void requestMonitoringFormat (juce::StringRef format) override { record ("request " + juce::String (format)); }

    // Announcements, each from a thread of its own (joined before returning) unless the caller's
    // own thread is asked for.
    void addTarget (const juce::String& host, bool ownThread = true)
    {
        announce (
            ownThread, [&] { targets.add (host); }, [&] (Listener& l) { l.targetAdded (host); });
    }

    void removeTarget (const juce::String& host, bool ownThread = true)
    {
        announce (
            ownThread, [&] { targets.removeString (host); }, [&] (Listener& l) { l.targetRemoved (host); });
    }

    void setFormats (const juce::StringArray& list, bool ownThread = true)
    {
        announce (
            ownThread, [&] { formats = list; }, [&] (Listener& l) { l.monitoringFormatsChanged (list); });
    }

    void setActive (const juce::String& format, bool ownThread = true)
    {
        announce (
            ownThread, [&] { active = format; }, [&] (Listener& l) { l.activeMonitoringFormatChanged (format); });
    }

    /** Drops targets, formats, the active format and the calls, telling nobody. */
    void forget()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        targets.clear();
        formats.clear();
        active.clear();
        recorded.clear();
    }

    /** What the renderer was asked, in order. */
    juce::StringArray calls() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return recorded;
    }

    void clearCalls()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        recorded.clear();
    }

    bool failsConnect = false;

private:
    template <typename Change, typename Call> void announce (bool ownThread, Change change, Call call)
    {
        const auto changeAndCall = [&]
        {
            {
                const std::lock_guard<std::mutex> lock (mutex);
                change();
            }
            callListeners (call);
        };

        if (!ownThread)
            return changeAndCall();

        std::thread announcer (changeAndCall);
        announcer.join();
    }

    void record (const juce::String& call)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        recorded.add (call);
    }

    mutable std::mutex mutex;
    juce::StringArray targets;
    juce::StringArray formats;
    juce::String active;
    juce::StringArray recorded;
    std::unique_ptr<NullRenderer> none;
};
} // namespace corvane::test
