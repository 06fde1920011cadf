/*
 * Supplies a fixed, editable display layout and optional window frame. It replaces the client's
 * displays service for as long as the object lives.
 */
#include "FixedDisplays.h"

#include "ServiceDouble.h"

namespace corvane::test
{
namespace
{
ClientServices withDisplays (const WindowDisplays& displays)
{
    ClientServices services;
    services.displays = unowned (displays);
    return services;
}
} // namespace

// Members are initialised in declaration order, so the layout exists before inForce installs this
// object.
FixedDisplays::FixedDisplays (std::initializer_list<juce::Displays::Display> layout)
    : displays (layout)
    , inForce (withDisplays (*this))
{
}

juce::Displays::Display FixedDisplays::makeDisplay (juce::Rectangle<int> userArea, double scale, bool isMain)
{
    juce::Displays::Display display;
    display.userArea = userArea;
    display.totalArea = userArea;
    display.scale = scale;
    display.isMain = isMain;
    // The fixed 96 dpi keeps every display's density the same whatever the scale.
    display.dpi = 96.0;
    return display;
}
} // namespace corvane::test
