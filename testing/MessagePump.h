#pragma once

#include <functional>

namespace corvane::test
{
/** The default wait of pumpUntil: generous, because tests wait for conditions, never for time. */
constexpr int defaultPumpTimeoutMs = 20000;

/** How long a test waits for a program to come up, and for what a program launched by the
    program under test does: longer still, for a machine busy with builds or a program built with
    sanitizers. */
constexpr int startUpWaitMs = 120000;

/** Runs the JUCE message loop on the calling (message) thread until condition() holds or the
    timeout passes. Returns whether the condition held. */
bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = defaultPumpTimeoutMs);

/** Waits on the calling thread without running the message loop, as a busy message thread does,
    until condition() holds or the timeout passes. Returns whether the condition held. */
bool waitWithoutPumping (const std::function<bool()>& condition, int timeoutMs = defaultPumpTimeoutMs);

/** Runs the JUCE message loop for the given time, delivering whatever is posted meanwhile. */
void pumpFor (int milliseconds);

/** Delivers every message posted before the call (a triggerClick, a callAsync, an async update),
    and then, round by round, what those post in turn, the given number of rounds deep: posts a
    marker behind them and runs the loop until the marker arrives, which the queue's order makes
    a known point after them. Timers and window-system events that are not yet due are not
    covered. Returns false when a marker did not arrive within the generous bound (the loop has
    quit, or a handler blocks). */
bool pumpPosted (int rounds = 1);

/** Runs the loop until a timer started now for the given delay has fired, then delivers what was
    posted before that (pumpPosted). Timers fire in the order they fall due, so every timer
    started before the call with the same or a shorter delay (a deferred step of known delay) has
    fired by then, however late the machine runs them. Returns false when that did not happen
    within the generous bound. */
bool pumpPastDelay (int delayMs);

/** Lets the message loop deliver again after a quit (juce::MessageManager::stopDispatchLoop) as
    in a new process: delivers what was posted before the quit and the quit itself, then clears
    the stop. After a quit JUCE refuses every new message, so without this one test that quits
    would leave every later test of the process without a message loop. The test main calls it
    after each test. */
void restartMessageLoopAfterQuit();
} // namespace corvane::test
