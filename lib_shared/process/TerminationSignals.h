#pragma once

#include <functional>

namespace shared
{
/** Turns SIGTERM and SIGINT into a call on the message thread: the signal handler only writes a
    byte to a pipe whose reading end the message loop watches. While it lives it is the process's
    handler of both signals; afterwards the default handling is back. One instance at a time. */
class TerminationSignals
{
public:
    explicit TerminationSignals (std::function<void()> onSignal);
    ~TerminationSignals();

private:
    std::function<void()> onSignal;
    int readEnd = -1;

    TerminationSignals (const TerminationSignals&) = delete;
    TerminationSignals& operator= (const TerminationSignals&) = delete;
};
} // namespace shared
