#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** The searches the start-up checks run for other installed applications; one of the client's
    services (ClientServices). Each runs on a thread of its own, so an implementation must be safe
    to call from any thread. */
class StartupSearches
{
public:
    virtual ~StartupSearches() = default;

    /** Whether the earlier control application is installed. */
    virtual bool isOldApplicationInstalled() const = 0;

    /** Whether the Stream Deck application is installed. */
    virtual bool isStreamDeckInstalled() const = 0;

    /** Whether the client's Stream Deck plug-in is installed. */
    virtual bool isPluginInstalled() const = 0;

    /** The installed plug-in's version, or an empty string. */
    virtual juce::String getPluginVersion() const = 0;

    /** The searches in force now (ClientServices). */
    static std::shared_ptr<const StartupSearches> get();

    /** The searches of the install locations (VexaUtilities and StreamDeckUtilities). */
    static std::shared_ptr<const StartupSearches> installLocations();
};
