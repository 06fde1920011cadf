#pragma once

namespace shared
{
/** The standard descriptors 0 to 2 of a program. Started with one of them closed (`2>&-`, or by a
    launcher that closes it), a program hands that slot to the first descriptor it opens: JUCE's
    message-queue socket, a log file or a connection would then receive what is written to
    standard output or error, or be read as standard input. */
struct StandardSlots
{
    /** Opens /dev/null on every standard slot that is closed, so that no later descriptor takes
        it; an open slot is left as it is. System calls only, and nothing is logged: it runs before
        anything of the program exists. */
    static void fillClosed() noexcept;

    /** fillClosed() as an entry of a program's `.preinit_array`, which runs before every static
        initialiser of the program. */
    static void fillClosedAtStart (int, char**, char**) noexcept;
};
} // namespace shared

/** Placed once in a program's main source, beside START_JUCE_APPLICATION: the program fills its
    closed standard slots before any static initialiser of its own or of JUCE opens a descriptor
    that would take one. */
#define CORVANE_FILL_CLOSED_STANDARD_SLOTS_AT_START                                                                    \
    [[gnu::used, gnu::section (".preinit_array")]] static void (*corvaneFillClosedStandardSlots) (                     \
        int, char**, char**) = shared::StandardSlots::fillClosedAtStart;
