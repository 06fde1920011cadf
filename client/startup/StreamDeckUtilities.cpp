/*
 * Implements the Stream Deck helpers as static functions over the environment and the file system.
 * The plug-ins folder comes from an environment variable, and installation and version are looked
 * up beneath it. The version comes from a size-bounded, validated read of the plug-in's manifest.
 * The installer is looked for in the bundle's Contents/Resources folder and handed to the
 * DocumentOpener service.
 */
#include "StreamDeckUtilities.h"

#include "ApplicationBundle.h"
#include "DocumentOpener.h"
#include "corvane_text/ExternalText.h"
#include "platform/AppFinder.h"
#include "profiles/BoundedJson.h"
#include "profiles/VersionCompatibility.h"
#include "state/BoundedFileReader.h"

const juce::String StreamDeckUtilities::VEXA_CONTROL_LATEST_VERSION{"1.1.0.0"};

juce::String StreamDeckUtilities::pluginFolder()
{
    const auto folder = juce::SystemStats::getEnvironmentVariable (pluginFolderVariable, {});
    // For example "/p/Plugins" becomes "/p/Plugins/", so callers join names by plain
    // concatenation. An empty setting stays empty, and every caller treats that as nothing
    // installed.
    return folder.isEmpty() ? juce::String() : folder + "/";
}

bool StreamDeckUtilities::isStreamDeckInstalled()
{
    return AppFinder::isInstalled ("Stream Deck");
}

bool StreamDeckUtilities::isStreamDeckPluginInstalled (const juce::String& pluginName)
{
    const auto folder = pluginFolder();
    return folder.isNotEmpty() && pluginName.isNotEmpty() && juce::File (folder + pluginName).exists();
}

juce::String StreamDeckUtilities::getInstalledPluginVersion (const juce::String& pluginName)
{
    const auto folder = pluginFolder();

    // Each failed step below returns an empty string, which then reaches the compatibility check
    // as the installed version.
    if (folder.isEmpty() || pluginName.isEmpty())
        return {};

    const juce::File manifest (folder + pluginName + "/" + "manifest.json");

    if (!manifest.exists())
        return {};

    // Opened once and checked through that descriptor: a FIFO there never blocks the check
    // thread, and a file swapped after the check is not what gets read.
    const auto content = shared::BoundedFileReader::read (manifest, maxManifestBytes, "Stream Deck plug-in manifest");

    if (!content.has_value())
        return {};

    // The plug-ins folder belongs to another application: its nesting is bounded before JUCE's
    // recursive parser sees the text.
    const auto text = shared::ExternalText::refuseInvalid (content->getData(), content->getSize(),
                                                           "the Stream Deck plug-in manifest");

    if (!text)
        return {};

    juce::var parsed;
    const auto result = shared::parseBoundedJson (*text, parsed);

    if (result.failed() || parsed.isVoid())
    {
        juce::Logger::outputDebugString ("Stream Deck plug-in manifest not read: " + result.getErrorMessage());
        return {};
    }

    // A missing Version, or one written as a number rather than text, yields an empty string.
    const auto version = parsed.getProperty ("Version", {});
    return version.isString() ? version.toString() : juce::String();
}

bool StreamDeckUtilities::isVersionCompatible (const juce::String& installedVersion)
{
    const auto compatible = shared::version::isCompatible (installedVersion, VEXA_CONTROL_LATEST_VERSION);

    // A false result is only logged here; the caller decides what to prompt.
    if (!compatible)
        juce::Logger::outputDebugString ("Installed version: " + installedVersion +
                                         " is not compatible with required version: " + VEXA_CONTROL_LATEST_VERSION);

    return compatible;
}

void StreamDeckUtilities::installPlugin (const juce::String& installerName)
{
    installPlugin (Corvane::AppLaunch::ApplicationBundle::getCurrentBundle(), installerName);
}

void StreamDeckUtilities::installPlugin (const juce::File& bundle, const juce::String& installerName)
{
    juce::Logger::outputDebugString (bundle.getFullPathName());
    // The path is built by concatenation, so the bundle given must be the bundle folder itself,
    // for the installer to be found under its Contents/Resources.
    const auto path = bundle.getFullPathName() + "/Contents/Resources/" + installerName;
    juce::Logger::outputDebugString (path);

    // Opening a missing file would only hand the system a path to fail on.
    if (bundle == juce::File() || installerName.isEmpty() || !juce::File (path).existsAsFile())
    {
        juce::Logger::outputDebugString ("Stream Deck Plugin installer missing...");
        return;
    }

    DocumentOpener::get().open (juce::File (path));
}
