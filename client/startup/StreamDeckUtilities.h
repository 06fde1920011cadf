#pragma once

#include <juce_core/juce_core.h>

/** What the client needs to offer its Stream Deck plug-in: whether the Stream Deck application
    and the plug-in are installed, the plug-in's version and whether it is recent enough, and the
    opening of the plug-in installer from the client's bundle. Stateless; the searches run on a
    start-up check thread, the rest on the message thread. */
class StreamDeckUtilities
{
public:
    /** The lowest plug-in version this client works with. */
    static const juce::String VEXA_CONTROL_LATEST_VERSION;

    /** The setting naming the Stream Deck application's plug-ins folder. */
    static constexpr const char* pluginFolderVariable = "CORVANE_STREAMDECK_PLUGINS_DIR";

    /** A manifest larger than this is not read. */
    static constexpr juce::int64 maxManifestBytes = 1024 * 1024;

    /** The plug-ins folder with a "/" appended, so that a plug-in folder name follows directly;
        empty when the setting is unset (then no plug-in is ever found). */
    static juce::String pluginFolder();

    /** True when an application bundle whose name contains "Stream Deck" is installed. */
    static bool isStreamDeckInstalled();

    /** Whether a file or folder of that name exists in the plug-ins folder. */
    static bool isStreamDeckPluginInstalled (const juce::String& pluginName);

    /** The "Version" text of the plug-in's "manifest.json", or an empty string. */
    static juce::String getInstalledPluginVersion (const juce::String& pluginName);

    /** Whether the installed version reaches VEXA_CONTROL_LATEST_VERSION. */
    static bool isVersionCompatible (const juce::String& installedVersion);

    /** Opens the installer in the resources of the client's own bundle (DocumentOpener). */
    static void installPlugin (const juce::String& installerName);

    /** The same for the bundle given; a missing installer is reported and nothing is opened. */
    static void installPlugin (const juce::File& bundle, const juce::String& installerName);
};
