#include "StreamDeckUtilities.h"

#include "ApplicationBundle.h"
#include "platform/AppFinder.h"
#include "profiles/VersionCompatibility.h"

const juce::String StreamDeckUtilities::VEXA_CONTROL_LATEST_VERSION{"1.1.0.0"};

std::function<bool (const juce::File&)> StreamDeckUtilities::documentOpener = [] (const juce::File& file)
{ return file.startAsProcess ({}); };

juce::String StreamDeckUtilities::pluginFolder()
{
    const auto folder = juce::SystemStats::getEnvironmentVariable (pluginFolderVariable, {});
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

    if (folder.isEmpty() || pluginName.isEmpty())
        return {};

    const juce::File manifest (folder + pluginName + "/" + "manifest.json");

    if (!manifest.existsAsFile())
        return {};

    if (manifest.getSize() > maxManifestBytes)
    {
        juce::Logger::outputDebugString ("Stream Deck plug-in manifest too large, not read: " +
                                         manifest.getFullPathName());
        return {};
    }

    const auto parsed = juce::JSON::parse (manifest.loadFileAsString());

    if (parsed.isVoid())
        return {};

    const auto version = parsed.getProperty ("Version", {});
    return version.isString() ? version.toString() : juce::String();
}

bool StreamDeckUtilities::isVersionCompatible (const juce::String& installedVersion)
{
    const auto compatible = shared::version::isCompatible (installedVersion, VEXA_CONTROL_LATEST_VERSION);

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
    const auto path = bundle.getFullPathName() + "/Contents/Resources/" + installerName;
    juce::Logger::outputDebugString (path);

    // Opening a missing file would only hand the system a path to fail on.
    if (bundle == juce::File() || installerName.isEmpty() || !juce::File (path).existsAsFile())
    {
        juce::Logger::outputDebugString ("Stream Deck Plugin installer missing...");
        return;
    }

    if (documentOpener)
        documentOpener (juce::File (path));
}
