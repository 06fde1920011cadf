/*
 * Makes synthetic mouse events and combo-box choices for widget tests.
 */
#include "WidgetTestSupport.h"

namespace corvane::test
{
juce::MouseEvent makeMouseEvent (juce::Component& component, juce::Point<float> position, juce::ModifierKeys modifiers)
{
    const auto now = juce::Time::getCurrentTime();
    // The component serves as both event and originator, and the position and time serve for both
    // the event and the mouse-down. The event counts one click and is not a long press.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, position, now, 1,
                             false);
}
// Item text must match exactly. The first match is selected by its id with a synchronous
// notification, so listeners have run when this returns.
bool pickItem (juce::ComboBox& combo, const juce::String& text)
{
    for (int i = 0; i < combo.getNumItems(); ++i)
    {
        if (combo.getItemText (i) == text)
        {
            combo.setSelectedId (combo.getItemId (i), juce::sendNotificationSync);
            return true;
        }
    }

    return false;
}
} // namespace corvane::test
