/*
 * Shows the speaker monitoring section: a drop-down for the DSP router's source and, only when the
 * device has one, a drop-down for the output router's source. deviceUpdated stores the service and
 * routers, rebinds both boxes, and sets the output row's visibility. resized lays the heading and
 * both rows out in units of one sixth of the inner height. paint draws the top rule, a divider
 * above the output row when it is shown, and the heading in a colour that reads on the window
 * background.
 */
#include "MonitorPanel.h"

#include "lookandfeel/ColourContrast.h"
#include "lookandfeel/VexPalette.h"
#include "lookandfeel/VexReadableColours.h"
#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"
#include "widgets/MissingParameterLock.h"

namespace IDs = shared::IDs;

namespace
{
/** The first direct Router child of Routers with that name. */
juce::ValueTree findRouter (const juce::ValueTree& routers, const juce::String& name)
{
    // Only direct children are searched, and the first Router with a matching name wins.
    for (const auto& child : routers)
        if (child.hasType (IDs::Router) && child.getProperty (IDs::name).toString() == name)
            return child;

    return {};
}
} // namespace

MonitorPanel::MonitorPanel()
    : juce::GroupComponent ("MonitorPanel", "SPEAKER MONITORING")
{
    setTitle ("Monitoring");
    setFocusContainerType (juce::Component::FocusContainerType::focusContainer);
    inputSource.setTitle ("Input Source");
    outputSource.setTitle ("Output Source");

    for (auto* label : {&inputSourceLabel, &outputSourceLabel})
    {
        label->setAccessible (false);
        label->getProperties().set ("style", 2);
        // With no border, the label text starts exactly at the row's left edge.
        label->setBorderSize ({});
    }

    addAndMakeVisible (inputSourceLabel);
    addAndMakeVisible (inputSource);
    // The output row stays hidden until deviceUpdated finds an output router with a source param.
    addChildComponent (outputSourceLabel);
    addChildComponent (outputSource);
    lookAndFeelChanged();
}

MonitorPanel::~MonitorPanel() = default;

void MonitorPanel::deviceUpdated (const juce::ValueTree& routersToShow,
                                  std::shared_ptr<shared::ValueModelService> serviceToUse)
{
    service = std::move (serviceToUse);
    routers = routersToShow;

    // Without a "DSP Router" the box is bound to nothing, which empties it.
    auto dspRouter = findRouter (routers, IDs::DspRouter);
    // The param lookup is skipped when no DSP router exists, leaving inputNode invalid.
    auto inputNode = dspRouter.isValid() ? shared::ValueTreeHelpers::getChildOfTypeAndProperty (dspRouter, IDs::param,
                                                                                                IDs::name, IDs::source)
                                         : juce::ValueTree();
    inputSource.setParameter (inputNode, service);
    MissingParameterLock::setEnabled (inputSource, inputNode.isValid());

    // The output source is unbound as well as hidden when the device has none, so that it never
    // writes into an earlier device's router.
    auto outputRouter = findRouter (routers, IDs::OutputRouter);
    auto outputNode = shared::ValueTreeHelpers::getParameter (outputRouter, IDs::source, false);
    outputSource.setParameter (outputNode, service);
    // Visibility follows the node, and paint draws the divider only while the row is visible.
    outputSource.setVisible (outputNode.isValid());
    outputSourceLabel.setVisible (outputNode.isValid());

    // A change in visibility moves the divider, so a layout and a redraw follow.
    resized();
    repaint();
}

void MonitorPanel::lookAndFeelChanged()
{
    juce::GroupComponent::lookAndFeelChanged();
    // The labels name the drop-downs beside them: row captions, in the secondary tone of the text
    // order, on the window's background.
    const auto colour = VEX::getRowCaptionColourOn (findColour (juce::ResizableWindow::backgroundColourId));
    inputSourceLabel.setColour (juce::Label::textColourId, colour);
    outputSourceLabel.setColour (juce::Label::textColourId, colour);
}

juce::Colour MonitorPanel::captionColour (int colourId) const
{
    return ColourContrast::readableOn (findColour (colourId), findColour (juce::ResizableWindow::backgroundColourId));
}

void MonitorPanel::paint (juce::Graphics& g)
{
    const auto w = getWidth();

    // This guard, and the w - 20 check below, skip drawing on a zero-width panel.
    if (w > 0)
    {
        g.setColour (findColour (VEX::outlineColourId));
        g.fillRect (0.0f, 0.0f, (float) w + 1.0f, 1.0f);
    }

    if (outputSource.isVisible())
    {
        const auto y = (float) outputSourceLabel.getY();
        g.setColour (findColour (VEX::secondaryColourId));
        g.drawLine (20.0f, y, (float) (w - 20), y, 0.5f);
    }

    // The heading is drawn here in bold 16-pixel text at x 20, y 14, in the readable caption
    // colour.
    if (w - 20 > 0)
    {
        g.setColour (captionColour (juce::GroupComponent::textColourId));
        g.setFont (juce::Font (16.0f, juce::Font::bold).withExtraKerningFactor (0.13f));
        g.drawText (getText(), juce::Rectangle<int> (20, 14, w - 20, 16), juce::Justification::centredLeft, true);
    }
}

// Example with bounds 300 x 160: width 260, height 132, unit 22. The heading takes roundToInt
// (29.7) = 30 pixels and each row 22. The input label is 104 pixels wide (0.4 × 260) and the
// output label 91 (0.35 × 260).
void MonitorPanel::resized()
{
    const auto bounds = getLocalBounds();
    const int width = juce::jmax (0, bounds.getWidth() - 40);
    const int height = juce::jmax (0, bounds.getHeight() - 28);
    const int unit = height / 6;

    auto area = juce::Rectangle<int> (bounds.getX() + 20, bounds.getY() + 14, width, height);
    area.removeFromTop (juce::jmin (height, juce::roundToInt (1.35 * unit)));

    const auto layRow = [&area, width, unit] (juce::Label& label, juce::Component& box, double labelShare)
    {
        // Every size is clamped to what remains of the area, so a small panel gives empty rows
        // rather than negative ones.
        auto row = area.removeFromTop (juce::jmin (area.getHeight(), unit));
        label.setBounds (row.removeFromLeft (juce::jmin (width, juce::roundToInt (labelShare * width))));
        // The box fills the rest of the row, less 5 pixels on the right.
        box.setBounds (row.withTrimmedRight (juce::jmin (5, row.getWidth())));
    };

    layRow (inputSourceLabel, inputSource, 0.4);
    layRow (outputSourceLabel, outputSource, 0.35);
}
