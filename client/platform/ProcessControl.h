#pragma once

#include <juce_core/juce_core.h>

/** The process operations of the client's service handling: its own bundle, the pid of a
    running program, SIGTERM and the launch of a bundle. This class does them through
    Corvane::AppLaunch; tests put a recording subclass in its place, so that no real process is
    ever signalled or started by them. */
class ProcessControl
{
public:
    virtual ~ProcessControl() = default;

    /** The enclosing ".app" folder of the running executable, or an invalid File. */
    virtual juce::File getOwnBundle();

    /** The pid of a running program of that name, or 0. */
    virtual int getProcessID (juce::StringRef name);

    /** Sends SIGTERM; pids of 0 and below are refused (-1) and never reach kill. */
    virtual int terminateProcess (int pid);

    /** Launches the bundle detached with the arguments; whether the launch was requested. */
    virtual bool launchApp (juce::StringRef bundlePath, bool activate, juce::StringRef arguments, bool newInstance);
};
