/*
 * Relays SIGTERM and SIGINT through a pipe: the handler writes one byte, the message loop's
 * callback drains the read end and calls onSignal, and the destructor undoes this in reverse.
 */
#include "process/TerminationSignals.h"

#include <juce_events/juce_events.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace shared
{
namespace
{
// While this is -1 the handler writes nothing.
volatile sig_atomic_t writeEnd = -1;

extern "C" void forwardSignal (int)
{
    // Saved because write may change the errno of the interrupted code.
    const auto savedErrno = errno;
    const char byte = 1;

    if (writeEnd >= 0) [[maybe_unused]]
        const auto written = write (writeEnd, &byte, 1);

    errno = savedErrno;
}

void setHandler (void (*handler) (int))
{
    struct sigaction action
    {
    };
    action.sa_handler = handler;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction (SIGTERM, &action, nullptr);
    sigaction (SIGINT, &action, nullptr);
}
} // namespace

TerminationSignals::TerminationSignals (std::function<void()> onSignalToUse)
    : onSignal (std::move (onSignalToUse))
{
    int ends[2];

    // With non-blocking ends, a full pipe drops the byte instead of blocking the handler, and the
    // drain loop stops once the pipe is empty.
    if (pipe2 (ends, O_CLOEXEC | O_NONBLOCK) != 0)
    {
        juce::Logger::writeToLog ("Cannot watch for termination signals: " + juce::String (strerror (errno)));
        return;
    }

    readEnd = ends[0];
    writeEnd = ends[1];

    juce::LinuxEventLoop::registerFdCallback (readEnd,
                                              [this] (int descriptor)
                                              {
                                                  char bytes[64];

                                                  // Several signals that arrive before the callback
                                                  // runs give a single onSignal call.
                                                  while (read (descriptor, bytes, sizeof (bytes)) > 0)
                                                  {
                                                  }

                                                  if (onSignal)
                                                      onSignal();
                                              });
    setHandler (forwardSignal);
}

TerminationSignals::~TerminationSignals()
{
    if (readEnd < 0)
        return;

    setHandler (SIG_DFL);
    juce::LinuxEventLoop::unregisterFdCallback (readEnd);
    const int oldWriteEnd = writeEnd;
    // Cleared before the close, so a late handler does not write into a closed or reused
    // descriptor.
    writeEnd = -1;
    close (oldWriteEnd);
    close (readEnd);
}
} // namespace shared
