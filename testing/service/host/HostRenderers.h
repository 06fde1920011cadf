#pragma once

#include "testing/renderer/AnnouncedRenderer.h"

#include <juce_core/juce_core.h>

#include <map>
#include <memory>

namespace corvane::test
{
/** The renderers the host serves beside its service, by name: each an AnnouncedRenderer, found by
    the service's renderer discovery as a renderer on another computer is, on the loopback interface
    only. Message thread only. */
class HostRenderers
{
public:
    /** Starts serving and announcing renderer `name` (its host name `name`.local) on `address`,
        a loopback address, with the layouts given; throws HostCommandError when the name is in
        use or not a host-name label, the address is not loopback or cannot be listened on, or
        the layouts are empty or their active index outside them. */
    void start (const juce::String& name, const juce::String& address, const juce::StringArray& layouts, int active);

    /** Withdraws the renderer's announcement and closes its connections; throws
        HostCommandError when no renderer has that name. */
    void stop (const juce::String& name);

    /** Stops them all. */
    void stopAll();

    /** [{"name", "host", "address", "port", "announcement" ("announcing", "announced" or
        "failed: <reason>"), "hellos" (connections that said HELLO), "subscribed" (whether a
        connection that subscribed is open)}] by name. */
    juce::var describe() const;

private:
    std::map<juce::String, std::unique_ptr<AnnouncedRenderer>> renderers;
};
} // namespace corvane::test
