#include "VexLightLookAndFeel.h"

VexLightLookAndFeel::VexLightLookAndFeel()
{
    using namespace juce;
    const Colour cdadada (0xffdadada), c757575 (0xff757575), c575756 (0xff575756), cbfbfbf (0xffbfbfbf),
        cc5c5c5 (0xffc5c5c5), ceaeaea (0xffeaeaea);

    setColour (TextButton::buttonColourId, cdadada);
    setColour (TextButton::buttonOnColourId, Colour (0xffffffff));
    // Captions and icons of buttons (and of the inverting round button, which takes the slider's
    // text colour) are dark enough to keep a contrast of 4.5:1 against their fills, also while
    // hovered or pressed: an "on" caption of 0xfff0f0f0 on the white "on" fill could not be read,
    // and 0xff6a6a6a or 0xff575756 fall below 4.5:1 on the grey fills.
    setColour (TextButton::textColourOffId, Colour (0xff3c3c3b));
    setColour (TextButton::textColourOnId, VEX::darkGrey);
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
    setColour (PopupMenu::highlightedTextColourId, Colours::darkgrey);
    setColour (PopupMenu::highlightedBackgroundColourId, Colours::lightgrey);
    setColour (ComboBox::textColourId, Colours::black);
    setColour (ComboBox::backgroundColourId, cdadada);
    setColour (ComboBox::outlineColourId, cbfbfbf);
    setColour (Slider::backgroundColourId, ceaeaea);
    setColour (Slider::thumbColourId, cc5c5c5);
    setColour (Slider::trackColourId, Colours::darkgrey);
    setColour (Slider::rotarySliderFillColourId, Colours::white);
    setColour (Slider::textBoxTextColourId, Colour (0xff3c3c3b));
    setColour (AlertWindow::backgroundColourId, VEX::white);
    setColour (AlertWindow::textColourId, VEX::black);
    setColour (GroupComponent::textColourId, c575756);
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
    setColour (VEX::meterTrackColourId, c757575);
    setColour (VEX::meterLabelBackgroundColourId, Colour (0xffededed));
    setColour (VEX::meterLabelTextColourId, c757575);
    setColour (VEX::profileActiveTextColourId, c575756);
    setColour (VEX::profileTextColourId, c757575);
    setColour (VEX::groupButtonColourId, Colour (0xffededed));
    setColour (VEX::groupButtonOnColourId, Colour (0xff3c3c3b));
    setColour (VEX::groupButtonTextOnColourId, Colours::white);
    setColour (VEX::eqGridColourId, Colour (0xffcacaca));
    // The EQ curve's frequency and gain captions: the table's 0xff757575 reads at only 4.3:1 on
    // the curve's background; this keeps 4.5:1.
    setColour (VEX::eqGridTextColourId, Colour (0xff666666));
    setColour (VEX::windowContentBackgroundColourId, ceaeaea);
    setColour (VEX::mixerBackgroundColourId, cdadada);
    setColour (VEX::channelSlotButtonColourId, cc5c5c5);
    setColour (VEX::mixerLineColourId, cbfbfbf);
    setColour (VEX::channelDawColourId, VEX::white);
    setColour (VEX::channelMicColourId, Colour (0xff00a177));
    setColour (VEX::channelOptColourId, Colour (0xff7c63f7));
    setColour (VEX::mixerMeterLabelBackgroundColourId, c757575);
    setColour (VEX::verticalSliderTrackColourId, c757575);
    setColour (VEX::verticalSliderFillColourId, Colour (0xfff2f2f2));
    setColour (VEX::mixerLabelTextColourId, c757575);
    setColour (VEX::meterTimeLineBackgroundColourId, Colour (0xffcbcbcb));
    setColour (VEX::mixHeaderBackgroundColourId, Colour (0xffececec));
    setColour (VEX::meterTimeLineGradientEndColourId, Colours::red);
    setColour (VEX::meterTimeLineGradientStartColourId, Colour (0xfffafa00));
    setColour (VEX::verticalSliderThumbColourId, cc5c5c5);
}

VexLightLookAndFeel::~VexLightLookAndFeel() = default;
