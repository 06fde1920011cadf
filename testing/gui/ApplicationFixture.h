#pragma once

#include "RecordingProcessControl.h"
#include "app/VexClientApplication.h"

#include <memory>

namespace corvane::test
{
/** The client's real application object inside a test process, as the program runs it: built
    with a recording process layer, in a temporary HOME and a runtime folder of its own, started
    with initialise (command line given) and ended with shutdown. Later tests reach the window
    manager through it as production code does (VexClientApplication::getInstance()).

    A quit shows as juce::MessageManager::hasStopMessageBeenSent(); after it the message loop
    delivers nothing more until the test ends, so a test that quits checks that flag and ends (the
    test main lets the loop run again for the next test of the process). Message thread only; one
    at a time. */
class ApplicationFixture
{
public:
    /** Whether the application's peer controller browses the machine's zeroconf daemon. */
    enum class Zeroconf
    {
        /** It finds no daemon: it learns of services only from what its test hands it (device
            trees, datagram announces to its discovery port), never of a service of another
            test or test run on the machine. */
        none,
        /** It browses the daemon the test script started, as the program does (end-to-end
            tests with a service that advertises itself). */
        machine
    };

    /** Every application of one test process must make the same choice: the system's message
        bus library reads the bus address once per process. */
    explicit ApplicationFixture (Zeroconf zeroconf = Zeroconf::none);
    ~ApplicationFixture();

    /** Runs initialise (once) with that command line. */
    void initialise (const juce::String& commandLine = {});

    /** Writes "state.xml" from `state` when it is valid, then runs initialise. False when the
        file could not be written (initialise then does not run) or no window manager came up. */
    bool initialiseWithStateFile (const juce::ValueTree& state);

    /** Runs shutdown when initialise ran (once); the destructor does it otherwise. */
    void shutdown();

    VexClientApplication& getApplication() { return *application; }

    WindowManager* getWindowManager() { return application->getWindowManager(); }

    /** The recorded bundle, pid, launches and terminations. */
    RecordingProcessControl::Record& getProcesses() { return *processes; }

    /** A bundle "VEXA Control.app" holding "CorvaneDeviceManager.app/CorvaneDeviceManager",
        which getOwnBundle reports from the start. */
    const juce::File& getBundle() const noexcept { return bundle; }

    const juce::File& getHome() const noexcept { return home; }

    /** The client's log file. */
    juce::File getLogFile() const;

    /** The lines of the client's log. */
    juce::StringArray logLines() const;

    /** Whether the application has asked to quit. */
    static bool hasQuit();

private:
    juce::File folder, home, bundle;
    juce::String previousHome, previousRuntime, previousLoopback, previousBus;
    std::shared_ptr<RecordingProcessControl::Record> processes;
    std::unique_ptr<VexClientApplication> application;
    bool initialised = false, shutDown = false;

    JUCE_DECLARE_NON_COPYABLE (ApplicationFixture)
};
} // namespace corvane::test
