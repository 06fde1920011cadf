/*
 * Reports the wrapped component to accessibility clients as an expandable group whose expanded or
 * collapsed state is fixed at construction.
 */
#include "TabAccessibilityHandler.h"

TabAccessibilityHandler::TabAccessibilityHandler (juce::Component& face, bool isExpanded)
    : juce::AccessibilityHandler (face, juce::AccessibilityRole::group)
    , expanded (isExpanded)
{
}

juce::AccessibleState TabAccessibilityHandler::getCurrentState() const
{
    const auto state = juce::AccessibilityHandler::getCurrentState().withExpandable();
    return expanded ? state.withExpanded() : state.withCollapsed();
}
