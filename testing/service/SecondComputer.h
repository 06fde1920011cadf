#pragma once

#include "ChildProgram.h"
#include "OwnZeroconfDaemon.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <sys/types.h>

namespace corvane::test
{
class ProgramSandbox;

/** A second computer beside a test program that runs in namespaces of its own
    (testing/service/with-own-zeroconf.sh), laid out by testing/service/second-computer.sh: its own
    network, joined to the program's by one veth cable and nothing else, and its own /run/dbus,
    /run/avahi-daemon and D-Bus system bus, with a zeroconf daemon that hears the loopback
    interface and the cable. Both computers have the machine's host name. The cable's end is
    called `cable` on both, 10.254.0.1/24 on the program's and 10.254.0.2/24 on this one. What
    runs on it ends when this object goes (and with the test's process namespace anyway).
    Message thread only. */
class SecondComputer
{
public:
    /** Lays the computer out and pumps until it is laid out or could not be. Its daemon is not
        started yet. */
    explicit SecondComputer (const juce::String& cable);

    /** Stops the daemon and ends the layout. */
    ~SecondComputer();

    /** Empty when the computer is laid out, else one line saying why not (the tests skip with it). */
    juce::String unavailableReason() const;

    /** The computer's zeroconf daemon (only while the computer is laid out). */
    OwnZeroconfDaemon& getZeroconfDaemon();

    /** Starts a program on the computer with the sandbox's environment; its pid is the program's. */
    std::unique_ptr<ChildProgram> start (const ProgramSandbox& sandbox, const juce::File& executable,
                                         const juce::StringArray& arguments = {}) const;

private:
    juce::File folder;
    std::unique_ptr<ChildProgram> layout;
    juce::String failure;
    pid_t holder = 0;
    std::unique_ptr<OwnZeroconfDaemon> daemon;

    JUCE_DECLARE_NON_COPYABLE (SecondComputer)
};
} // namespace corvane::test
