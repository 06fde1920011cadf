#include "WindowDisplays.h"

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

const WindowDisplays* overridden = nullptr;
} // namespace

const WindowDisplays& WindowDisplays::get()
{
    static const DesktopDisplays desktop;
    return overridden != nullptr ? *overridden : desktop;
}

const juce::Displays::Display* WindowDisplays::getDisplayForPoint (const juce::Array<juce::Displays::Display>& displays,
                                                                   juce::Point<int> point)
{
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

    return displays.isEmpty() ? nullptr : &displays.getReference (0);
}

WindowDisplays::ScopedLayout::ScopedLayout (std::initializer_list<juce::Displays::Display> layout)
    : displays (layout)
    , previous (overridden)
{
    overridden = this;
}

WindowDisplays::ScopedLayout::~ScopedLayout()
{
    overridden = previous;
}

juce::Displays::Display WindowDisplays::ScopedLayout::makeDisplay (juce::Rectangle<int> userArea, double scale,
                                                                   bool isMain)
{
    juce::Displays::Display display;
    display.userArea = userArea;
    display.totalArea = userArea;
    display.scale = scale;
    display.isMain = isMain;
    display.dpi = 96.0;
    return display;
}
