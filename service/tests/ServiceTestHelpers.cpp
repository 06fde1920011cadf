#include "ServiceTestHelpers.h"

#include "testing/MessagePump.h"

namespace corvane::test
{
juce::TextButton* buttonNamed (juce::Component& window, const juce::String& text)
{
    for (auto* child : window.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child);
            button != nullptr && button->getButtonText() == text)
            return button;

    return nullptr;
}

VexaAlertWindow* waitForAlert (const juce::String& title, const juce::String& messagePart)
{
    const auto current = [&]() -> VexaAlertWindow*
    {
        auto* shown = dynamic_cast<VexaAlertWindow*> (juce::Component::getCurrentlyModalComponent());
        return shown != nullptr && shown->getName() == title && shown->getMessageText().contains (messagePart)
                   ? shown
                   : nullptr;
    };

    pumpUntil ([&] { return current() != nullptr; });
    return current();
}
} // namespace corvane::test
