#pragma once

#include "UI/VexaAlertWindow.h"

namespace corvane::test
{
/** A raw TCP client from a source address of its own (JUCE's socket cannot bind one), to
    127.0.0.1; a source of 127.0.0.2 counts as another computer. */
class RawClient
{
public:
    RawClient (const char* sourceAddress, int port);
    ~RawClient();

    bool isConnected() const noexcept { return connected; }

    /** Whether the server has closed the link. */
    bool isClosedByServer() const;

private:
    int descriptor = -1;
    bool connected = false;
};

/** The alert's text button with this text, or null. */
juce::TextButton* buttonNamed (juce::Component& window, const juce::String& text);

/** Waits for the service alert with this title (and a message containing `messagePart`) to be
    the modal component; null when none comes. */
VexaAlertWindow* waitForAlert (const juce::String& title, const juce::String& messagePart = {});
} // namespace corvane::test
