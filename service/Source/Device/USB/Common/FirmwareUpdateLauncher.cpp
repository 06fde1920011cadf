/*
 * Locates the firmware updater bundle, starts it and then asks the application to quit. The
 * program's file and the quit action are held in replaceable functions, so launch can run without
 * a real bundle or application.
 */
#include "Device/USB/Common/FirmwareUpdateLauncher.h"

#include "AppLauncher.h"
#include "ApplicationBundle.h"

#include <juce_gui_basics/juce_gui_basics.h>

const juce::String FirmwareUpdateLauncher::updaterBundleName{"CorvaneDFU.app"};

std::function<juce::File()> FirmwareUpdateLauncher::applicationFile = []
{ return juce::File::getSpecialLocation (juce::File::currentApplicationFile); };

std::function<void()> FirmwareUpdateLauncher::quit = []
{
    if (auto* application = juce::JUCEApplicationBase::getInstance())
        application->systemRequestedQuit();
};

juce::File FirmwareUpdateLauncher::findUpdater (const juce::File& running)
{
    const auto path = running.getFullPathName();
    // The last occurrence counts: /A/CorvaneDFU.app/Contents/MacOS/x is cut right after the bundle
    // name, giving /A/CorvaneDFU.app.
    const auto last = path.lastIndexOf (updaterBundleName);

    if (last >= 0)
        return juce::File (path.substring (0, last + updaterBundleName.length()));

    // The service's bundle, or the program itself when it does not run from one.
    auto bundle = Corvane::AppLaunch::ApplicationBundle::findEnclosingBundle (running);

    if (bundle == juce::File())
        bundle = running;

    return bundle.getParentDirectory().getChildFile (updaterBundleName);
}

bool FirmwareUpdateLauncher::launch()
{
    const auto updater = findUpdater (applicationFile != nullptr ? applicationFile() : juce::File());

    if (!updater.exists() ||
        !Corvane::AppLaunch::AppLauncher::LaunchAppAtURL (updater.getFullPathName(), true, "", false))
    {
        juce::Logger::writeToLog ("Firmware updater not found: " + updater.getFullPathName());
        return false;
    }

    // Quit is asked only after a successful start; with quit cleared, the service keeps running
    // and launch still returns true.
    if (quit != nullptr)
        quit();

    return true;
}

void launchFirmwareUpdate (int)
{
    FirmwareUpdateLauncher::launch();
}
