#include "ProfileSetup.h"

#include "lookandfeel/VexPalette.h"
#include "lookandfeel/VexReadableColours.h"
#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"

#include <cmath>

namespace IDs = shared::IDs;
using shared::ValueTreeHelpers::findParam;
using shared::ValueTreeHelpers::getChildWithIndex;

namespace
{
juce::Font panelFont (float height, const juce::String& style, bool bold)
{
    return juce::Font (juce::Font::getDefaultSansSerifFontName(), height, bold ? juce::Font::bold : juce::Font::plain)
        .withTypefaceStyle (style)
        .withExtraKerningFactor (0.1f)
        .withPointHeight (height);
}

constexpr int bandHeight = 65;
} // namespace

ProfileSetup::ProfileSetup()
    : juce::Component ("ProfileSetup")
{
    nameLabel.setFont (panelFont (20.0f, "Bold", true));
    nameLabel.setJustificationType (juce::Justification::centredLeft);
    nameLabel.setColour (juce::Label::textColourId, VEX::black);
    nameLabel.setEditable (false, false, false);
    addAndMakeVisible (nameLabel);

    trimKnob.getProperties().set ("style", 0);
    trimKnob.getProperties().set ("mode", 1);
    trimKnob.setTitle ("Speaker Profile Trim");

    trimLabel.setJustificationType (juce::Justification::centred);
    trimLabel.setFont (panelFont (22.0f, "SemiBold", false));
    trimLabel.attachToComponent (&trimKnob, false);

    addChildComponent (trimKnob);
    addChildComponent (trimLabel);
    lookAndFeelChanged();
}

ProfileSetup::~ProfileSetup()
{
    currentProfileListener.reset();
}

void ProfileSetup::setModel (const juce::ValueTree& state, std::shared_ptr<shared::ValueModelService> newService)
{
    profiles = state.getChildWithName (IDs::Profiles);
    service = std::move (newService);

    if (const auto current = findParam (profiles, IDs::currentProfileKey); current.isValid())
        currentProfileListener = std::make_unique<shared::PropertyListener> (
            current, IDs::value, [this] (const juce::var& value) { update ((int) value); }, true);
    else
    {
        currentProfileListener.reset();
        update (-1);
    }
}

void ProfileSetup::update (int profileIndex)
{
    const auto trim = findParam (profiles, IDs::trim);
    trimKnob.setVisible (trim.isValid());
    trimLabel.setVisible (trim.isValid());
    trimKnob.setParameter (trim, trim.isValid() ? service : nullptr, nullptr);

    const auto name = findParam (getChildWithIndex (profiles, profileIndex, IDs::Profile), IDs::ProfileName);

    // A profile without a name shows nothing rather than the name of the profile before.
    nameLabel.setParameter (name, name.isValid() ? service : nullptr);

    if (!name.isValid())
        nameLabel.setText ({}, juce::dontSendNotification);
}

void ProfileSetup::lookAndFeelChanged()
{
    trimLabel.setColour (juce::Label::textColourId, findColour (VEX::captionColourId));
}

void ProfileSetup::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    g.setColour (VEX::white);
    g.fillRect (getLocalBounds().removeFromTop (juce::jmin (getHeight(), bandHeight)));
}

void ProfileSetup::resized()
{
    const int x = 0, y = 0, w = getWidth(), h = getHeight();
    const int band = juce::jmin (h, bandHeight);
    // The name is centred in the white band, as tall as its font with the descenders and the
    // label's border.
    const auto nameHeight = juce::jmin (band, (int) std::ceil (nameLabel.getFont().getHeight()) +
                                                  nameLabel.getBorderSize().getTopAndBottom());
    nameLabel.setBounds (x + 24, y + (band - nameHeight) / 2, juce::jmax (w - 48, 0), nameHeight);

    const int top = y + band + (h - band - 220) / 2;
    const int cx = x + (w - 200) / 2;
    trimKnob.setBounds (cx, top + 70, 200, 150);

    // The two-line caption keeps its own font and area: placed after the knob, whose move would
    // fit it to one line above the knob. Its longer line must fit the width unsqueezed, or the
    // words wrap onto a third line that the area cuts off.
    auto captionFont = panelFont (22.0f, "SemiBold", false);

    for (float height = 22.0f; height > 10.0f && captionFont.getStringWidthFloat ("SPEAKER PROFILE") > 196.0f;)
        captionFont = panelFont (height -= 1.0f, "SemiBold", false);

    trimLabel.setFont (captionFont);
    trimLabel.setBounds (cx, top, 200, 60);
}
