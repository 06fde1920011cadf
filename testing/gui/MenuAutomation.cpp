/*
 * Finds the pop-up menu window on the desktop and walks its components for accessibility handlers
 * that carry a title, reading texts, enabledness and pressing items through those handlers.
 * getOpenMenu picks the window, forEachItem visits item handlers in depth-first child order, and
 * findItem keeps the first title match, so duplicate texts resolve to the earliest item. An item
 * counts as enabled when its handler offers the press action.
 */
#include "MenuAutomation.h"

#include <functional>

namespace corvane::test
{
namespace
{
// A matching child is visited before its own children, so texts come out in depth-first, child
// order.
void forEachItem (juce::Component& parent, const std::function<void (juce::AccessibilityHandler&)>& visit)
{
    for (auto* child : parent.getChildren())
    {
        // A disabled item's handler is of the ignored role, with the item's text all the same.
        if (auto* handler = child->getAccessibilityHandler();
            handler != nullptr && handler->getTitle().isNotEmpty() &&
            (handler->getRole() == juce::AccessibilityRole::menuItem ||
             handler->getRole() == juce::AccessibilityRole::ignored))
            visit (*handler);

        // Recurses into every child, matched or not, so items below non-item components are still
        // reached.
        forEachItem (*child, visit);
    }
}

juce::AccessibilityHandler* findItem (const juce::String& text)
{
    juce::AccessibilityHandler* found = nullptr;

    if (auto* menu = MenuAutomation::getOpenMenu())
        forEachItem (*menu,
                     [&] (juce::AccessibilityHandler& handler)
                     {
                         // Only the first match is kept; later items with the same text are
                         // skipped, though the walk still covers the whole tree.
                         if (found == nullptr && handler.getTitle() == text)
                             found = &handler;
                     });

    return found;
}
} // namespace

juce::Component* MenuAutomation::getOpenMenu()
{
    auto& desktop = juce::Desktop::getInstance();

    // Searches from the highest desktop index down, so among several components named "menu" the
    // one with the highest index is returned.
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* component = desktop.getComponent (i); component != nullptr && component->getName() == "menu")
            return component;

    return nullptr;
}

juce::StringArray MenuAutomation::getItemTexts()
{
    juce::StringArray texts;

    if (auto* menu = getOpenMenu())
        forEachItem (*menu, [&] (juce::AccessibilityHandler& handler) { texts.add (handler.getTitle()); });

    return texts;
}

bool MenuAutomation::isItemEnabled (const juce::String& text)
{
    auto* item = findItem (text);
    // Enabledness is read only from whether the press action is offered; an unknown text gives
    // false.
    return item != nullptr && item->getActions().contains (juce::AccessibilityActionType::press);
}

bool MenuAutomation::chooseItem (const juce::String& text)
{
    auto* item = findItem (text);
    // Invoking press returns false when the handler has no press action, so an item listed but not
    // pressable is not chosen.
    return item != nullptr && item->getActions().invoke (juce::AccessibilityActionType::press);
}

void MenuAutomation::dismiss()
{
    juce::PopupMenu::dismissAllActiveMenus();
}
} // namespace corvane::test
