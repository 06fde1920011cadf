#pragma once

#include <juce_core/juce_core.h>

#include <utility>

namespace corvane::test
{
/** A network namespace of a test's own: a host of its own for the peers of a network test,
    joined to another such host by a virtual cable (linkTo). It has no name, so nothing of it
    stays behind: it goes when this object and the last socket made in it have gone.

    No interface of it is up, not even loopback, so that the loopback-range addresses its cables
    get (127.0.0.0/8: tests talk to nothing else) are routed over those cables.

    The calling thread can enter it for a while (run): sockets and threads made meanwhile belong
    to it and stay there. Making one needs root and a system that allows namespaces; getError()
    says why it could not be made. */
class NetworkNamespace
{
public:
    NetworkNamespace();
    ~NetworkNamespace();

    /** Empty when the namespace was made, else why not. */
    const juce::String& getError() const noexcept { return error; }

    /** Runs fn with the calling thread inside the namespace and returns its result. */
    template <typename Fn> auto run (Fn&& fn)
    {
        const Entered entered (*this);
        return std::forward<Fn> (fn)();
    }

    /** Runs a command (for instance {"ip", "link", "set", "x", "up"}) inside the namespace and
        waits for it; returns whether it exited with 0. Its output goes to the failure text. */
    bool execute (const juce::StringArray& command);

    /** Joins this namespace and another with a virtual Ethernet cable: the end here is named
        localName with localAddress, the other end remoteName with remoteAddress, both in one
        /30 of 127.0.0.0/8, both up. Returns whether it was made (else see getFailure). */
    bool linkTo (NetworkNamespace& other, const juce::String& localName, const juce::String& localAddress,
                 const juce::String& remoteName, const juce::String& remoteAddress);

    /** Takes one of its interfaces down (a cable pulled: nothing passes, nothing is told) or up. */
    bool setInterfaceUp (const juce::String& name, bool up);

    /** What the last command that failed printed, for failure messages. */
    const juce::String& getFailure() const noexcept { return failure; }

private:
    /** Keeps the calling thread inside the namespace while it lives. */
    class Entered
    {
    public:
        explicit Entered (NetworkNamespace& space);
        ~Entered();

    private:
        int original = -1;
        JUCE_DECLARE_NON_COPYABLE (Entered)
    };

    bool addAddress (const juce::String& name, const juce::String& address);
    juce::String getPath() const;

    int descriptor = -1;
    juce::String error, failure;

    JUCE_DECLARE_NON_COPYABLE (NetworkNamespace)
};
} // namespace corvane::test
