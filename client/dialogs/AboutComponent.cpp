/*
 * Builds the about box's content: a centred heading, a logo read from embedded SVG data and
 * centred version text, stacked top to bottom. The constructor and every look-and-feel change both
 * go through applyLookAndFeel, which sets the fonts and gives the labels and the logo the alert
 * window's text colour. The logo may fail to load, so every use of it checks for null, and the
 * layout then gives the logo's band to the info text.
 */
#include "AboutComponent.h"

#include "lookandfeel/BinaryData.h"
#include "model/IDs.h"

AboutComponent::AboutComponent (juce::String heading, juce::String info)
    : titleLabel ("aboutTitle", heading)
    , infoLabel ("aboutInfo", info)
    , logo (juce::Drawable::createFromImageData (BinaryData::Vexa_svg, (size_t) BinaryData::Vexa_svgSize))
{
    titleLabel.setJustificationType (juce::Justification::centred);
    infoLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (titleLabel);
    addAndMakeVisible (infoLabel);

    if (logo != nullptr)
        addAndMakeVisible (*logo);
    else
        juce::Logger::writeToLog ("About box: the product logo could not be read");

    setInterceptsMouseClicks (false, false);
    applyLookAndFeel();
}

AboutComponent::~AboutComponent()
{
    logo.reset();
}

juce::String AboutComponent::buildInfoText (const juce::String& clientVersion, const juce::ValueTree& deviceTree)
{
    auto text = "Version: " + clientVersion;

    if (deviceTree.isValid())
        text << "\nDevice Manager Version: " << deviceTree.getParent().getProperty (shared::IDs::version).toString()
             << "\nFirmware Version: " << deviceTree.getProperty (shared::IDs::version).toString();

    return text;
}

void AboutComponent::lookAndFeelChanged()
{
    applyLookAndFeel();
}

void AboutComponent::applyLookAndFeel()
{
    auto& theme = getLookAndFeel();
    titleLabel.setFont (theme.getAlertWindowTitleFont().withHeight (18.0f));
    infoLabel.setFont (theme.getAlertWindowMessageFont());

    // The logo is drawn in white; it takes the alert's text colour so it shows in both themes.
    const auto colour = findColour (juce::AlertWindow::textColourId);

    for (auto* label : {&titleLabel, &infoLabel})
        label->setColour (juce::Label::textColourId, colour);

    // replaceColour swaps one exact colour, so logoColour records the colour the logo is drawn in
    // now; a second theme switch must replace that colour, not the original white.
    if (logo != nullptr && colour != logoColour)
    {
        logo->replaceColour (logoColour, colour);
        logoColour = colour;
    }
}

void AboutComponent::resized()
{
    const auto area = getLocalBounds();
    const int x = area.getX(), width = area.getWidth();
    // The bottom margin is reserved and the rest is clamped at zero, so a very short box gives its
    // parts zero height, never negative. Example: height 100 gives room 80; an 18 px title leaves
    // 62; the logo takes min(62, 50) = 50; the info label gets 12.
    const int room = juce::jmax (0, area.getHeight() - bottomMargin);
    const int titleHeight = juce::jmin (room, (int) titleLabel.getFont().getHeight());

    titleLabel.setBounds (x, area.getY(), width, titleHeight);
    int next = area.getY() + titleHeight;
    int rest = room - titleHeight;

    if (logo != nullptr)
    {
        const int band = juce::jmin (room - titleHeight, logoBand);
        // The logo is fitted into its band less a 12 px inset on every side, so a 50 px band draws
        // a 26 px high logo.
        logo->setTransformToFit (juce::Rectangle<int> (x + logoInset, next + logoInset,
                                                       juce::jmax (0, width - 2 * logoInset),
                                                       juce::jmax (0, band - 2 * logoInset))
                                     .toFloat(),
                                 juce::RectanglePlacement::centred);
        next += band;
        rest -= band;
    }

    infoLabel.setBounds (x, next, width, rest);
}
