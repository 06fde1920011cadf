/*
 * Exposes a profile tile to screen readers as a checkable radio button. The actions are built
 * once, in the constructor, from the tile reference. The checked state is read from the tile at
 * each query, so it follows setActiveStatus without any notification from here.
 */
#include "ProfileAccessibilityHandler.h"

#include "ProfileComponent.h"

ProfileAccessibilityHandler::ProfileAccessibilityHandler (ProfileComponent& tileToDescribe)
    : juce::AccessibilityHandler (tileToDescribe, juce::AccessibilityRole::radioButton,
                                  getAccessibilityActions (tileToDescribe))
    , tile (tileToDescribe)
{
}

juce::AccessibilityActions ProfileAccessibilityHandler::getAccessibilityActions (ProfileComponent& tile)
{
    // Press and toggle share one click with no modifiers. They therefore select the tile, or ask
    // first when it is invalid, and never open the ctrl menu.
    const auto click = [&tile] { tile.triggerClick (juce::ModifierKeys()); };
    return juce::AccessibilityActions()
        .addAction (juce::AccessibilityActionType::press, click)
        .addAction (juce::AccessibilityActionType::toggle, click)
        .addAction (juce::AccessibilityActionType::focus, [&tile] { tile.grabKeyboardFocus(); });
}

juce::String ProfileAccessibilityHandler::getHelp() const
{
    return helpText;
}

juce::AccessibleState ProfileAccessibilityHandler::getCurrentState() const
{
    auto state = juce::AccessibilityHandler::getCurrentState().withCheckable();
    return tile.getActiveStatus() ? state.withChecked() : state;
}
