#include "UI/VexLookAndFeel.h"

#include "UI/VexColours.h"
#include "UI/VexaAlertWindow.h"

namespace
{
/** The button outline colour, read on the component. */
constexpr int buttonOutlineColourId = 0x2000000;

/** Text below the alert's buttons: one button height and its gap. */
constexpr int alertButtonSpace = 40 + 20;

/** The installed faces' names for the service's style names. */
juce::String installedStyleName (const juce::String& style)
{
    if (style == "SemiBold")
        return "Semibold";

    return style;
}

int styleOf (const juce::Component& component, int defaultStyle)
{
    return component.getProperties().getWithDefault ("style", defaultStyle);
}
} // namespace

VexLookAndFeel::VexLookAndFeel()
{
    setDefaultSansSerifTypefaceName ("Open Sans");

    setColour (0x2000001, juce::Colour (0xff141414));
    setColour (0x2000002, VEX::white);
    setColour (0x2000003, juce::Colour (0xffc20000));
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    setColour (0x2000008, VEX::azure);
    setColour (juce::ListBox::backgroundColourId, juce::Colour (0xff1c1c1c));
    setColour (juce::ListBox::textColourId, VEX::white);
    setColour (juce::AlertWindow::outlineColourId, juce::Colours::transparentBlack);
}

VexLookAndFeel::~VexLookAndFeel() = default;

juce::Font VexLookAndFeel::getFont (float height, const juce::String& style)
{
    return juce::Font (juce::Font::getDefaultSansSerifFontName(), installedStyleName (style), height);
}

void VexLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                           const juce::Colour& backgroundColour, bool isMouseOverButton,
                                           bool isButtonDown)
{
    const auto width = (float) button.getWidth() - 2.0f;
    const auto height = (float) button.getHeight() - 2.0f;

    if (width <= 0.0f || height <= 0.0f)
        return;

    const auto fill = isButtonDown        ? backgroundColour.contrasting (0.2f)
                      : isMouseOverButton ? backgroundColour.contrasting (0.1f)
                                          : backgroundColour;

    switch (styleOf (button, 1))
    {
        case 0:
            g.setColour (fill);
            g.fillRect (button.getLocalBounds());
            g.setColour (button.findColour (buttonOutlineColourId));
            g.drawLine (0.0f, 0.0f, 0.0f, (float) button.getHeight());
            break;

        case 1:
            g.setColour (fill);
            g.fillRoundedRectangle (1.0f, 1.0f, width, height, height / 2.0f);
            g.setColour (button.findColour (buttonOutlineColourId));
            g.drawRoundedRectangle (1.0f, 1.0f, width, height, height / 2.0f, 1.0f);
            break;

        case 2:
        case 3:
        {
            const auto diameter = juce::jmin (width, height);
            g.setColour (fill);
            g.fillEllipse (
                juce::Rectangle<float> (1.0f, 1.0f, width, height).withSizeKeepingCentre (diameter, diameter));
            break;
        }

        default:
            break;
    }
}

juce::Font VexLookAndFeel::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    const auto h = (float) buttonHeight;
    juce::Font font;
    float kerning = 0.2f;

    switch (styleOf (button, 0))
    {
        case 0:
            font = getFont (juce::jmin (0.44f * h, 16.0f), button.getToggleState() ? "Bold" : "SemiBold");
            break;
        case 1:
            font = getFont (juce::jmin (0.53f * h, 18.0f), "Regular");
            kerning = 0.13f;
            break;
        case 2:
            font = getFont (juce::jmin (0.42f * h, 10.0f), "Regular");
            break;
        default:
            font = getFont (juce::jmin (0.44f * h, 14.0f), "SemiBold");
            break;
    }

    return button.getButtonText().length() >= 2 ? font.withExtraKerningFactor (kerning) : font;
}

void VexLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>&,
                                   juce::TextLayout& textLayout)
{
    g.fillAll (findColour (juce::AlertWindow::backgroundColourId));
    g.setColour (alert.findColour (juce::AlertWindow::textColourId));

    auto top = 20;
    auto* layout = &textLayout;
    juce::TextLayout ownLayout;

    if (auto* vexaAlert = dynamic_cast<VexaAlertWindow*> (&alert))
    {
        ownLayout = vexaAlert->updateAndGetTextLayout();
        layout = &ownLayout;
        top = 70;
    }

    const auto width = juce::jmax (0, alert.getWidth() - 2);
    const auto height = juce::jmax (0, alert.getHeight() - 2) - alertButtonSpace;
    layout->draw (g, juce::Rectangle<int> (1, top, width, height).toFloat());
}

int VexLookAndFeel::getAlertBoxWindowFlags()
{
    return juce::ComponentPeer::windowAppearsOnTaskbar | juce::ComponentPeer::windowHasTitleBar |
           juce::ComponentPeer::windowHasMinimiseButton | juce::ComponentPeer::windowHasCloseButton |
           juce::ComponentPeer::windowHasDropShadow;
}

juce::Font VexLookAndFeel::getAlertWindowTitleFont()
{
    return getFont (38.0f, "SemiBold").withExtraKerningFactor (0.1f);
}

juce::Font VexLookAndFeel::getAlertWindowMessageFont()
{
    return getFont (16.0f, "Regular");
}

juce::Font VexLookAndFeel::getAlertWindowFont()
{
    return getFont (16.0f, "Regular");
}
