/*
 * Forwards each process operation unchanged to Corvane::AppLaunch. The methods are virtual, so a
 * subclass can replace any of them.
 */
#include "ProcessControl.h"

#include "AppLauncher.h"
#include "ApplicationBundle.h"
#include "ProcessList.h"

juce::File ProcessControl::getOwnBundle()
{
    return Corvane::AppLaunch::ApplicationBundle::getCurrentBundle();
}

int ProcessControl::getProcessID (juce::StringRef name)
{
    return Corvane::AppLaunch::getProcessID (name);
}

int ProcessControl::terminateProcess (int pid)
{
    return Corvane::AppLaunch::terminateProcess (pid);
}

bool ProcessControl::launchApp (juce::StringRef bundlePath, bool activate, juce::StringRef arguments, bool newInstance)
{
    return Corvane::AppLaunch::AppLauncher::LaunchAppAtURL (bundlePath, activate, arguments, newInstance);
}
