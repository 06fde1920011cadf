// Rotary knobs of every style and arc mode, and vertical faders.

#include "GalleryGrid.h"
#include "GalleryPage.h"

namespace corvane::gallery
{
namespace
{
// Style and mode are only stored as slider properties; nothing here reads them, so only the
// look-and-feel can act on them.
std::unique_ptr<juce::Slider> createKnob (int style, int mode, bool enabled)
{
    auto knob = std::make_unique<juce::Slider> (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow);
    knob->getProperties().set ("style", style);
    knob->getProperties().set ("mode", mode);

    // Mode 1 measures from the top of the dial, mode 2 shrinks symmetrically as the value grows.
    if (mode == 1)
        knob->setRange (-10.0, 10.0);
    else if (mode == 2)
        knob->setRange (0.5, 10.0);
    else
        knob->setRange (0.0, 10.0);

    knob->setNumDecimalPlacesToDisplay (1);
    // The value is chosen to lie inside each mode's range: -4 within -10 to 10 for mode 1, and 3
    // within 0.5 to 10 or 0 to 10 otherwise.
    knob->setValue (mode == 1 ? -4.0 : 3.0, juce::dontSendNotification);
    knob->getProperties().set ("minLabel", mode == 1 ? "-10" : "0");
    knob->getProperties().set ("maxLabel", "10");
    knob->getProperties().set ("unitsLabel", "dB");
    knob->setEnabled (enabled);
    return knob;
}

std::unique_ptr<juce::Component> createRotaryPage()
{
    auto grid = std::make_unique<GalleryGrid> (6, 130, 150);

    // Three styles by three modes by two enabled states make 18 knobs, three rows of six. Each
    // disabled knob follows its enabled twin.
    for (int style = 0; style <= 2; ++style)
        for (int mode = 0; mode <= 2; ++mode)
            for (const bool enabled : {true, false})
                grid->add (createKnob (style, mode, enabled), "style " + juce::String (style) + " mode " +
                                                                  juce::String (mode) + (enabled ? "" : " disabled"));

    return grid;
}

/** A fader of a fixed height at the top of its cell. */
class FaderHolder : public juce::Component
{
public:
    FaderHolder (int faderHeight, bool enabled)
        : height (faderHeight)
    {
        fader.setSliderStyle (juce::Slider::LinearBarVertical);
        fader.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        fader.setRange (-127.0, 6.0);
        // With this skew, -20 sits halfway along the fader's travel, even though the range runs
        // from -127 to 6.
        fader.setSkewFactorFromMidPoint (-20.0);
        fader.setValue (-10.0, juce::dontSendNotification);
        fader.setEnabled (enabled);
        addAndMakeVisible (fader);
    }

    // The fader's height is fixed at the given value, so a fader shorter than its cell leaves the
    // rest of the cell blank below it.
    void resized() override { fader.setBounds (getLocalBounds().withHeight (height)); }

private:
    juce::Slider fader;
    int height;
};

std::unique_ptr<juce::Component> createFaderPage()
{
    auto grid = std::make_unique<GalleryGrid> (4, 110, 330);

    // Two heights by two enabled states make four holders, one row in the four-column grid.
    for (const int height : {200, 300})
        for (const bool enabled : {true, false})
            grid->add (std::make_unique<FaderHolder> (height, enabled),
                       juce::String (height) + " px" + (enabled ? "" : " disabled"));

    return grid;
}

// Each registration adds its page to the gallery under the given name.
const GalleryPageRegistration rotary ("rotary-sliders", createRotaryPage);
const GalleryPageRegistration faders ("faders", createFaderPage);
} // namespace
} // namespace corvane::gallery
