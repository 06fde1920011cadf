#pragma once

#include "ChildProgram.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <sys/types.h>

namespace corvane::test
{
/** A loopback avahi-daemon of a test's own, which the test stops and starts (a daemon that
    restarts, or one not up yet when a program starts). It runs in the namespaces that
    testing/service/with-own-zeroconf.sh makes for the test program, with their own D-Bus system
    bus, so stopping it never disturbs the daemon that the other tests share; CTest runs the
    program through that script. The configuration is the test command's (allow-interfaces=lo,
    use-ipv6=no, wide-area off). Stopped when this object goes. Message thread only. */
class OwnZeroconfDaemon
{
public:
    OwnZeroconfDaemon();

    /** A daemon that hears a veth cable of the test's own as well as the loopback interface (the
        cable's end is called `cable` on both computers: SecondComputer). With a `computer`, it
        runs on that computer: in the network and mount namespaces of that process, with its bus. */
    explicit OwnZeroconfDaemon (const juce::String& cable, pid_t computer = 0);

    ~OwnZeroconfDaemon();

    /** Empty when the program runs in such namespaces, else one line saying why not (the tests
        skip with it). */
    static juce::String unavailableReason();

    /** Starts the daemon and pumps until it has started up; false when it did not (describe()
        says why). */
    bool start();

    /** Starts the daemon and stops it (SIGSTOP) as soon as it owns its D-Bus name, before it
        has started up: a daemon that came back and answers nothing (hung, or on a loaded
        machine). Every call to it then waits for a reply until resume(). False when it did not
        get that far (describe() says why). */
    bool startStalled();

    /** Lets a stalled daemon go on (SIGCONT); stop() and the destructor do so first, so no daemon
        is left stopped. */
    void resume();

    /** Stops the daemon (SIGTERM) and pumps until it has exited, withdrawing what it announced. */
    bool stop();

    /** The end of the daemon's own output, for failure messages. */
    juce::String describe() const;

private:
    void launch();
    int countStartUps() const;
    bool ownsBusName() const;

    /** The command line that runs the given one where the daemon runs. */
    juce::StringArray whereItRuns (const juce::StringArray& command) const;

    juce::File folder, log, configurationFile;
    pid_t computer = 0;
    std::unique_ptr<ChildProgram> process;
    bool stalled = false;

    JUCE_DECLARE_NON_COPYABLE (OwnZeroconfDaemon)
};
} // namespace corvane::test
