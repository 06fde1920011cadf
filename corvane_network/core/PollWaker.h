#pragma once

namespace corvane::network
{
/** An event descriptor that a thread waits on beside its socket, so that the thread sleeps
    without a time-out until the socket is ready and still ends at once when it is told to: the
    owner calls wake() after signalling the thread to exit. Without an event descriptor (the system
    refused one, logged) the waits fall back to time slices. */
class PollWaker
{
public:
    PollWaker();
    ~PollWaker();

    /** Ends the current and every later wait until clear(). */
    void wake();

    /** Takes back a wake(), for a thread that is started again. */
    void clear();

    /** Waits until `descriptor` is ready for `events` or wake() was called. Returns the poll
        result for the descriptor: its returned events, 0 when woken or when the fallback slice of
        `fallbackSliceMs` passed, -1 on a poll error. */
    int wait (int descriptor, short events, int fallbackSliceMs) const;

    PollWaker (const PollWaker&) = delete;
    PollWaker& operator= (const PollWaker&) = delete;

private:
    const int event;
};
} // namespace corvane::network
