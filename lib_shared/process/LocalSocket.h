#pragma once

#include <juce_core/juce_core.h>

namespace shared
{
/** Unix-domain stream sockets of this user: a listening socket only its owner may reach (mode
    0600) and a connection to one. Descriptors are close-on-exec; the caller closes them. */
class LocalSocket
{
public:
    /** Listens at `file`, replacing a socket left there by a program that has ended (any other
        kind of file is left alone and refused). Returns the descriptor, or -1 with `error` set. */
    static int listenAt (const juce::File& file, juce::String& error);

    /** Connects to the socket at `file`. Returns the descriptor, or -1 with `error` set. */
    static int connectTo (const juce::File& file, juce::String& error);
};
} // namespace shared
