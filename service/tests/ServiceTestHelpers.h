#pragma once

#include "UI/VexaAlertWindow.h"
#include "testing/service/RawClient.h"

namespace corvane::test
{
/** The alert's text button with this text, or null. */
juce::TextButton* buttonNamed (juce::Component& window, const juce::String& text);

/** Waits for the service alert with this title (and a message containing `messagePart`) to be
    the modal component; null when none comes. */
VexaAlertWindow* waitForAlert (const juce::String& title, const juce::String& messagePart = {});
} // namespace corvane::test
