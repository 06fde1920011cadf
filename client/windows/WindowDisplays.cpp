/*
 * Supplies the display list through the client's services, with a source backed by the desktop,
 * and helpers that pick the display for a point or the primary one.
 */
#include "WindowDisplays.h"

#include "app/ClientServices.h"

namespace
{
class DesktopDisplays : public WindowDisplays
{
public:
    juce::Array<juce::Displays::Display> getDisplays() const override
    {
        return juce::Desktop::getInstance().getDisplays().displays;
    }
};
} // namespace

const WindowDisplays& WindowDisplays::get()
{
    return *ClientServices::current().displays;
}

std::shared_ptr<const WindowDisplays> WindowDisplays::desktop()
{
    return std::make_shared<DesktopDisplays>();
}

const juce::Displays::Display* WindowDisplays::getDisplayForPoint (const juce::Array<juce::Displays::Display>& displays,
                                                                   juce::Point<int> point)
{
    // Returns the first display containing the point, or else the nearest one. A point at (-50,
    // 100) next to a display at (0, 0, 1920, 1080) is clamped to (0, 100), a distance of 50. Ties
    // keep the earlier display, and an empty list gives null.
    const juce::Displays::Display* nearest = nullptr;
    auto nearestDistance = std::numeric_limits<int>::max();

    for (const auto& display : displays)
    {
        if (display.totalArea.contains (point))
            return &display;

        const auto distance = display.totalArea.getConstrainedPoint (point).getDistanceFrom (point);

        if (distance < nearestDistance)
        {
            nearestDistance = distance;
            nearest = &display;
        }
    }

    return nearest;
}

const juce::Displays::Display* WindowDisplays::getPrimaryDisplay (const juce::Array<juce::Displays::Display>& displays)
{
    for (const auto& display : displays)
        if (display.isMain)
            return &display;

    // With no display marked main, the first one is used; an empty list gives null.
    return displays.isEmpty() ? nullptr : &displays.getReference (0);
}
