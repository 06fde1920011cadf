#include "VexLightLookAndFeel.h"

#include "ColourContrast.h"
#include "VexReadableColours.h"

VexLightLookAndFeel::VexLightLookAndFeel()
{
    using namespace juce;
    // Indicators take a little margin over the 3:1 they need, for the blending of their edges.
    constexpr auto standsOut = ColourContrast::visible + 0.2;
    const Colour cdadada (0xffdadada), c757575 (0xff757575), c575756 (0xff575756), cbfbfbf (0xffbfbfbf),
        cc5c5c5 (0xffc5c5c5), ceaeaea (0xffeaeaea);

    setColour (TextButton::buttonColourId, cdadada);
    // A toggle that is on is dark, as the group and master buttons are: the table's white "on"
    // fill differed from the grey "off" one by 1.4:1, so a muted mix looked unmuted. Its caption
    // and icons are light on it.
    setColour (TextButton::buttonOnColourId, Colour (0xff3c3c3b));
    // Captions and icons of buttons that are off (and of the inverting round button, which takes
    // the slider's text colour) are dark enough to read at 4.5:1 on the grey fills as drawn, also
    // while hovered or pressed, down to the small round buttons' one-letter captions.
    setColour (TextButton::textColourOffId, VEX::black);
    setColour (TextButton::textColourOnId, Colours::white);
    setColour (TextEditor::backgroundColourId, VEX::white);
    setColour (TextEditor::textColourId, VEX::black);
    setColour (TextEditor::outlineColourId, VEX::black);
    setColour (TextEditor::focusedOutlineColourId, VEX::black.brighter (0.4f));
    setColour (Label::textColourId, Colour (0xff1d1d18));
    setColour (ScrollBar::backgroundColourId, cc5c5c5);
    setColour (ScrollBar::thumbColourId, c757575);
    setColour (PopupMenu::textColourId, Colours::darkgrey);
    setColour (PopupMenu::headerTextColourId, Colours::darkgrey);
    setColour (PopupMenu::backgroundColourId, Colours::white);
    setColour (PopupMenu::highlightedTextColourId, VEX::black);
    setColour (PopupMenu::highlightedBackgroundColourId, Colours::lightgrey);
    setColour (ComboBox::textColourId, Colours::black);
    setColour (ComboBox::backgroundColourId, cdadada);
    // The ring of drop-downs and radio buttons stands out from the panels at 3:1 (the table's
    // 0xffbfbfbf: 1.2-1.5:1, so an unselected radio button could not be made out).
    setColour (ComboBox::outlineColourId, ColourContrast::readableOn (cbfbfbf, cdadada, standsOut));
    setColour (Slider::backgroundColourId, ceaeaea);
    // A knob's pointer and value arc stand on its light disc and ring: the table's 0xffc5c5c5 and
    // white would read at 1.4:1 and 1.2:1, so they take the nearest shade that stands out at 3:1.
    // The pointer is a line one pixel wide, which at its size shows hardly half its colour: it
    // takes the theme's darkest grey.
    setColour (Slider::thumbColourId, VEX::darkGrey);
    setColour (Slider::trackColourId, Colours::darkgrey);
    setColour (Slider::rotarySliderFillColourId, ColourContrast::readableOn (Colours::white, ceaeaea, standsOut));
    // Value labels are drawn in a light typeface, whose thin strokes never show their full colour.
    setColour (Slider::textBoxTextColourId, VEX::black);
    setColour (AlertWindow::backgroundColourId, VEX::white);
    setColour (AlertWindow::textColourId, VEX::black);
    // Group titles head their sections: the strongest text colour (the table's 0xff575756 made them
    // the weakest text of a page).
    setColour (GroupComponent::textColourId, VEX::getStrongestTextColourOn (cdadada));
    setColour (ResizableWindow::backgroundColourId, cdadada);
    setColour (TabbedComponent::backgroundColourId, cdadada);
    setColour (TabbedButtonBar::tabOutlineColourId, cbfbfbf);

    setColour (VEX::outlineColourId, cbfbfbf);
    setColour (VEX::meterBackgroundColourId, Colour (0xff1a1b1e));
    setColour (VEX::secondaryColourId, c575756);
    setColour (VEX::eqBackgroundColourId, Colour (0xfff6f6f6));
    setColour (VEX::eqThumbColourId, c575756);
    setColour (VEX::eqThumbSelectedColourId, VEX::white);
    setColour (VEX::panelBackgroundColourId, ceaeaea);
    setColour (VEX::popupMenuOutlineColourId, Colour (0xff6a6a6a));
    setColour (VEX::meterPanelBackgroundColourId, cdadada);
    // The meters of the light panels: the base's white level did not stand out from the panel
    // while the grey track did, so the empty part looked like the level. The track is light and
    // the level dark (set below), the peak's red stands out on the track as well.
    setColour (VEX::meterTrackColourId, cc5c5c5);
    setColour (VEX::meterLabelBackgroundColourId, Colour (0xffededed));
    setColour (VEX::meterLabelTextColourId, c757575);
    // The active profile's name stands apart from the others' grey (the table's 0xff575756 is
    // hardly darker than the others once they are shaded to read on the panel).
    setColour (VEX::profileActiveTextColourId, VEX::black);
    // The other profiles' names read at 4.5:1 on the tiles as drawn and still differ from the
    // active one's by 3:1.
    setColour (VEX::profileTextColourId, VEX::darkGrey);
    setColour (VEX::groupButtonColourId, Colour (0xffededed));
    setColour (VEX::groupButtonOnColourId, Colour (0xff3c3c3b));
    setColour (VEX::groupButtonTextOnColourId, Colours::white);
    setColour (VEX::eqGridColourId, Colour (0xffcacaca));
    // The EQ curve's frequency and gain captions: the table's 0xff757575 reads at only 4.3:1 on
    // the curve's background, and its small glyphs lighter still; this aims at 8:1 to read at
    // 4.5:1 as drawn.
    setColour (VEX::eqGridTextColourId, VEX::black);
    setColour (VEX::windowContentBackgroundColourId, ceaeaea);
    setColour (VEX::mixerBackgroundColourId, cdadada);
    setColour (VEX::channelSlotButtonColourId, cc5c5c5);
    setColour (VEX::mixerLineColourId, cbfbfbf);
    setColour (VEX::channelDawColourId, VEX::white);
    setColour (VEX::channelMicColourId, Colour (0xff00a177));
    setColour (VEX::channelOptColourId, Colour (0xff7c63f7));
    setColour (VEX::mixerMeterLabelBackgroundColourId, c757575);
    // The faders read like the light meters: the part below the thumb (the level) dark, the
    // track above it light (the table's dark track above and white one below made a fader at
    // 0 dB look nearly closed).
    setColour (VEX::verticalSliderTrackColourId, cc5c5c5);
    setColour (VEX::verticalSliderFillColourId, VEX::darkGrey);
    // The mixer's strip names stand on the strips' greys, down to the channel slots' 0xffc5c5c5.
    setColour (VEX::mixerLabelTextColourId, VEX::black);
    setColour (VEX::meterTimeLineBackgroundColourId, Colour (0xffcbcbcb));
    setColour (VEX::mixHeaderBackgroundColourId, Colour (0xffececec));
    setColour (VEX::meterTimeLineGradientEndColourId, Colours::red);
    setColour (VEX::meterTimeLineGradientStartColourId, Colour (0xfffafa00));
    setColour (VEX::verticalSliderThumbColourId, cc5c5c5);

    setColour (VEX::meterLevelColourId, VEX::darkGrey);
    // Meter captions: the names and level numbers read on the panel and on their light boxes,
    // also in the peak colour (the table's grey box 0xff757575 left them at 1.4:1 and 4.1:1).
    setColour (VEX::meterLabelTextColourId, VEX::black);
    setColour (VEX::mixerMeterLabelBackgroundColourId, Colour (0xffededed));
    // The peak colour as text is shaded on those boxes as in the dark theme: a dark red's thin
    // strokes show lighter still, so it aims at 12:1.
    setColour (VEX::meterPeakTextColourId, ColourContrast::readableOn (Colour (0xffc20000), Colour (0xffededed), 12.0));
    // Small captions stand on the window's background; they aim at 9:1 to read at 4.5:1 as drawn
    // (see the dark theme).
    setColour (VEX::captionColourId, VEX::black);
    setColour (VEX::roomOutputOffColourId, ColourContrast::readableOn (cdadada, ceaeaea, standsOut));
    setColour (VEX::rowCaptionColourId, VEX::getRowCaptionColourOn (cdadada));
}

VexLightLookAndFeel::~VexLightLookAndFeel() = default;
