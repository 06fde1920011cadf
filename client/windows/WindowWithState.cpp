#include "WindowWithState.h"

#include "WindowIDs.h"

namespace UI
{
WindowWithState::WindowWithState (juce::StringRef title, juce::Colour backgroundColour, int buttonsWanted,
                                  std::function<void()> onClose, const juce::ValueTree& stateTree)
    : juce::DocumentWindow (juce::String (title), backgroundColour, buttonsWanted, true)
    , closeCallback (std::move (onClose))
    , state (stateTree)
{
    setFocusContainerType (juce::Component::FocusContainerType::focusContainer);
    setUsingNativeTitleBar (true);
    setState (IDs::windowOpen, true);
}

WindowWithState::~WindowWithState()
{
    // The content goes before the JUCE window part, which only refers to it.
    clearContentComponent();
    ownedContent.reset();
}

void WindowWithState::setContent (std::unique_ptr<juce::Component> content)
{
    clearContentComponent();
    ownedContent = std::move (content);
    setContentNonOwned (ownedContent.get(), false);
}

void WindowWithState::closeButtonPressed()
{
    setState (IDs::windowOpen, false);

    // Last step, through a copy: the callback may delete this window and with it closeCallback.
    if (auto callback = closeCallback)
        callback();
}

void WindowWithState::setState (const juce::Identifier& property, const juce::var& value)
{
    state.setPropertyExcludingListener (this, property, value, nullptr);
}

juce::var WindowWithState::getState (const juce::Identifier& property, const juce::var& defaultValue) const
{
    return state.getProperty (property, defaultValue);
}
} // namespace UI
