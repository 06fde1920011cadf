#pragma once

namespace corvane::test
{
/** Runs the message loop until the shared polling clock has ticked through the given period
    (whole ticks, at least one), then delivers what those ticks posted (pumpPosted). The clock
    calls its subscribers in the order they subscribed, so every poller running before the call
    with that period or a shorter one has polled by then, however late the machine delivers the
    ticks: a known point for a check that a stopped poller polls no more. Returns false when the
    ticks did not come within the generous bound. */
bool pumpPastPollingPeriod (int periodMs);
} // namespace corvane::test
