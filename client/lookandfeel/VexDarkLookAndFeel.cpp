#include "VexDarkLookAndFeel.h"

#include "ColourContrast.h"
#include "VexReadableColours.h"

VexDarkLookAndFeel::VexDarkLookAndFeel()
{
    using namespace juce;
    // Indicators take a little margin over the 3:1 they need, for the blending of their edges.
    constexpr auto standsOut = ColourContrast::visible + 0.2;
    const Colour c141414 (0xff141414), c757575 (0xff757575), c3c3c3b (0xff3c3c3b), c000000 (0xff000000);

    setColour (TextButton::buttonColourId, VEX::lightGrey);
    setColour (TextButton::buttonOnColourId, VEX::white);
    setColour (TextButton::textColourOffId, VEX::white);
    setColour (TextButton::textColourOnId, c141414);
    setColour (TextEditor::backgroundColourId, VEX::black);
    setColour (TextEditor::textColourId, VEX::white);
    setColour (TextEditor::outlineColourId, VEX::white);
    setColour (TextEditor::focusedOutlineColourId, VEX::white.darker (0.4f));
    setColour (Label::textColourId, Colour (0xffdadada));
    setColour (ScrollBar::backgroundColourId, c141414);
    setColour (ScrollBar::thumbColourId, c3c3c3b);
    // Menu items and headers: the table's darkgrey reads at only 2.5:1 on the menu's fill.
    setColour (PopupMenu::textColourId, ColourContrast::readableOn (Colours::darkgrey, c141414, 8.0));
    setColour (PopupMenu::headerTextColourId, ColourContrast::readableOn (Colours::darkgrey, c141414, 8.0));
    setColour (PopupMenu::backgroundColourId, c141414);
    setColour (PopupMenu::highlightedTextColourId, Colours::black);
    setColour (PopupMenu::highlightedBackgroundColourId, Colour (0xffeaeaea));
    setColour (ComboBox::textColourId, Colours::white);
    setColour (ComboBox::backgroundColourId, c141414);
    setColour (ComboBox::outlineColourId, c757575);
    setColour (Slider::backgroundColourId, Colour (0xff0e0e0e));
    setColour (Slider::thumbColourId, Colours::white);
    setColour (Slider::trackColourId, Colours::darkgrey);
    setColour (Slider::rotarySliderFillColourId, Colours::white);
    setColour (Slider::textBoxTextColourId, Colours::white);
    setColour (AlertWindow::backgroundColourId, VEX::black);
    setColour (AlertWindow::textColourId, Colours::white);
    // Group titles head their sections: the strongest text colour (the table's 0xff757575 made them
    // the weakest text of a page, under the captions and values they head).
    setColour (GroupComponent::textColourId, VEX::getStrongestTextColourOn (VEX::lightGrey));
    setColour (ResizableWindow::backgroundColourId, VEX::lightGrey);
    setColour (TabbedComponent::backgroundColourId, VEX::lightGrey);
    setColour (TabbedButtonBar::tabOutlineColourId, c141414);

    setColour (VEX::outlineColourId, c141414);
    setColour (VEX::meterBackgroundColourId, c141414);
    setColour (VEX::secondaryColourId, c757575);
    setColour (VEX::eqBackgroundColourId, VEX::lightGrey);
    setColour (VEX::eqThumbColourId, VEX::white);
    setColour (VEX::eqThumbSelectedColourId, VEX::white);
    setColour (VEX::panelBackgroundColourId, Colour (0xff1b1b19));
    setColour (VEX::popupMenuOutlineColourId, Colour (0xffc7c7c7));
    setColour (VEX::meterPanelBackgroundColourId, c141414);
    setColour (VEX::meterTrackColourId, c000000);
    setColour (VEX::meterLabelBackgroundColourId, VEX::black);
    setColour (VEX::meterLabelTextColourId, Colours::white);
    setColour (VEX::profileActiveTextColourId, Colours::white);
    // The other profiles' names read at 4.5:1 on the tiles as drawn (the table's 0xff757575:
    // 3.7-4.3:1) and still differ from the active one's white by 3:1.
    setColour (VEX::profileTextColourId, Colour (0xffb4b4b4));
    setColour (VEX::groupButtonColourId, c3c3c3b);
    setColour (VEX::groupButtonOnColourId, Colours::white);
    setColour (VEX::groupButtonTextOnColourId, Colour (0xff262626));
    setColour (VEX::eqGridColourId, Colour (0xff1a1a1a));
    // The EQ curve's frequency and gain captions: the table's 0xff757575 reads at only 3.3:1 on
    // the curve's background; its small glyphs aim at 8:1 to read at 4.5:1 as drawn.
    setColour (VEX::eqGridTextColourId, ColourContrast::readableOn (c757575, VEX::lightGrey, 12.0));
    setColour (VEX::windowContentBackgroundColourId, VEX::lightGrey);
    setColour (VEX::mixerBackgroundColourId, Colour (0xff262626));
    setColour (VEX::channelSlotButtonColourId, c141414);
    setColour (VEX::mixerLineColourId, c141414);
    setColour (VEX::channelDawColourId, VEX::white);
    setColour (VEX::channelMicColourId, Colour (0xff00a177));
    setColour (VEX::channelOptColourId, Colour (0xff7c63f7));
    setColour (VEX::mixerMeterLabelBackgroundColourId, c000000);
    setColour (VEX::verticalSliderTrackColourId, c000000);
    setColour (VEX::verticalSliderFillColourId, VEX::white);
    setColour (VEX::mixerLabelTextColourId, Colour (0xfff1f1f1));
    setColour (VEX::meterTimeLineBackgroundColourId, c141414);
    setColour (VEX::mixHeaderBackgroundColourId, Colour (0xff1d1d1b));
    setColour (VEX::meterTimeLineGradientEndColourId, Colours::red);
    setColour (VEX::meterTimeLineGradientStartColourId, Colour (0xfffafa00));
    setColour (VEX::verticalSliderThumbColourId, Colour (0xffa5a5a5));

    // The level number of a meter that reaches its upper segment is drawn in the peak colour on
    // the meters' black captions, where the table's 0xffc20000 reads at only 3.1:1; it aims at
    // 10:1, for the strokes of its small digits to read at 4.5:1 while the levels move.
    setColour (VEX::meterPeakTextColourId, ColourContrast::readableOn (Colour (0xffc20000), VEX::black, 10.0));
    // Small captions stand on the window's background, as the group titles do. Their thin glyphs
    // and the faders' cached scales never show their full colour at their size, so they aim at 8:1
    // to read at 4.5:1 as drawn.
    setColour (VEX::captionColourId, ColourContrast::readableOn (c757575, VEX::lightGrey, 12.0));
    setColour (VEX::roomOutputOffColourId, ColourContrast::readableOn (c3c3c3b, Colour (0xff1b1b19), standsOut));
    setColour (VEX::rowCaptionColourId, VEX::getRowCaptionColourOn (VEX::lightGrey));
}

VexDarkLookAndFeel::~VexDarkLookAndFeel() = default;
