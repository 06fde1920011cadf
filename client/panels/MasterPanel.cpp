/*
 * Builds the master section: a speaker volume knob, four round buttons, two captions and one
 * HeadphoneSection row per headphone output. The constructor fixes titles, focus order, icons,
 * styles and child order once. setModel runs on each device update: it rebinds every control
 * through MasterSectionBinding, rebuilds the headphone rows, then reapplies colours and layout.
 * lookAndFeelChanged colours the buttons (the rows' mute buttons included) and the captions from
 * the current theme, so it must run again after rows are created. resized stores separatorX, where
 * the speaker part ends, and paint reads it to draw the divider beside the headphone rows.
 */
#include "MasterPanel.h"

#include "MasterSectionBinding.h"
#include "accessibility/AccessibilityModelAnnouncer.h"
#include "lookandfeel/BinaryData.h"
#include "lookandfeel/ColourContrast.h"
#include "lookandfeel/VexLookAndFeel.h"
#include "lookandfeel/VexPalette.h"
#include "lookandfeel/VexReadableColours.h"
#include "model/IDs.h"

namespace IDs = shared::IDs;

MasterPanel::MasterPanel()
    : juce::GroupComponent ("MasterPanel", {})
{
    setTitle ("Master");
    setFocusContainerType (juce::Component::FocusContainerType::focusContainer);
    muteButton.setTitle ("Mute");
    dimButton.setTitle ("Dim");
    monoButton.setTitle ("Mono");
    polarityButton.setTitle ("Polarity");
    speakerVolume.setTitle ("Volume");
    // The captions are kept out of the accessibility tree; screen readers get the knob's own title
    // "Volume" instead.
    speakerLabel.setAccessible (false);
    headphoneLabel.setAccessible (false);
    // Explicit orders 1 to 5 send keyboard focus to the knob first, then mute, dim, mono and
    // polarity, whatever the child order below.
    speakerVolume.setExplicitFocusOrder (1);
    muteButton.setExplicitFocusOrder (2);
    dimButton.setExplicitFocusOrder (3);
    monoButton.setExplicitFocusOrder (4);
    polarityButton.setExplicitFocusOrder (5);

    // Each icon is SVG text held in the embedded binary data, turned into a string and drawn in
    // white.
    monoButton.setIcon (juce::String::createStringFromData (BinaryData::MonoIcon_svg, BinaryData::MonoIcon_svgSize),
                        juce::Colours::white, 0.65f);
    polarityButton.setIcon (
        juce::String::createStringFromData (BinaryData::PolarityIcon_svg, BinaryData::PolarityIcon_svgSize),
        juce::Colours::white, 0.65f);

    // Each button gets the circle style and a first colour scheme here; lookAndFeelChanged
    // reapplies the colours whenever the theme changes.
    for (auto* button : std::initializer_list<juce::TextButton*>{&muteButton, &dimButton, &monoButton, &polarityButton})
        setupButtonStyle (*button, VEX::ButtonStyle::circle);

    MasterSectionBinding::styleKnob (speakerVolume);
    speakerLabel.setFont (MasterSectionBinding::captionFont (13.0f, 0.15f));
    headphoneLabel.setFont (MasterSectionBinding::captionFont (12.0f, 0.15f));

    for (auto* label : {&speakerLabel, &headphoneLabel})
        label->setJustificationType (juce::Justification::centredBottom);

    for (auto* child : std::initializer_list<juce::Component*>{&muteButton, &dimButton, &speakerVolume, &speakerLabel,
                                                               &monoButton, &polarityButton})
        addAndMakeVisible (child);

    // The headphone caption starts hidden; setModel shows it only when at least one headphone row
    // exists.
    addChildComponent (headphoneLabel);
    // Applies the caption colours and button schemes at once, so the panel is coloured before any
    // theme change arrives.
    lookAndFeelChanged();
}

MasterPanel::~MasterPanel() = default;

void MasterPanel::setModel (const juce::ValueTree& outputs, const juce::ValueTree& masterInput,
                            std::shared_ptr<shared::ValueModelService> service)
{
    // Destroying the old rows also takes them out of this panel, so rows of an earlier device
    // never stay on screen.
    headphones.clear();

    // When no output has index 0, master is invalid, the bind calls below find no param and the
    // master controls end up disabled.
    auto master = MasterSectionBinding::findMasterOutput (outputs);
    auto input = masterInput;

    // The screen-reader announcer stays quiet about a parameter while its control has the focus.
    const auto link = [] (const juce::ValueTree& node, const juce::String& name, juce::Component& control)
    {
        // A control whose param is missing is not linked, so the announcer is never given a name
        // without a node.
        if (node.isValid())
            AccessibilityModelAnnouncer::linkComponent (name, &control, 0);
    };

    // Each bind call returns the node it found, or an invalid tree, and that result decides
    // whether link acts.
    link (MasterSectionBinding::bindKnob (speakerVolume, master, IDs::volume, service), IDs::volume, speakerVolume);
    link (MasterSectionBinding::bindButton (muteButton, master, IDs::mute, service, "M"), IDs::mute, muteButton);
    link (MasterSectionBinding::bindButton (dimButton, master, IDs::dim, service, "DIM"), IDs::dim, dimButton);
    // Mono and polarity bind to the master input tree rather than the master output; their text is
    // empty because they show icons.
    link (MasterSectionBinding::bindButton (monoButton, input, IDs::mono, service, {}), IDs::mono, monoButton);
    link (MasterSectionBinding::bindButton (polarityButton, input, IDs::polarity, service, {}), IDs::polarity,
          polarityButton);

    // Rows follow the order of Outputs, and resized stacks them in that same order.
    for (auto channel : outputs)
    {
        if (!MasterSectionBinding::isHeadphoneOutput (channel))
            continue;

        auto row = std::make_unique<HeadphoneSection> (channel, service);
        addAndMakeVisible (*row);
        headphones.push_back (std::move (row));
    }

    headphoneLabel.setVisible (!headphones.empty());
    // The new rows still need their mute colours and name colours, then a layout and a redraw.
    lookAndFeelChanged();
    resized();
    repaint();
}

void MasterPanel::setupButtonStyle (juce::TextButton& button, VEX::ButtonStyle style)
{
    button.getProperties().set ("style", (int) style);
    updateButtonsColourScheme (button);
}

void MasterPanel::updateButtonsColourScheme (juce::TextButton& button)
{
    // The static method reads the theme from the default look-and-feel, not from the button's own.
    auto* vex = dynamic_cast<VexLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel());
    // Any look-and-feel that is not a VexLookAndFeel counts as dark. Because light requires vex to
    // be non-null, the findColour call below only runs on a valid pointer.
    const bool light = vex != nullptr && vex->getThemeId() != VEX::ThemeId::dark;

    button.setColour (juce::TextButton::buttonColourId, juce::Colour (light ? 0xffeaeaea : 0xff0e0e0e));
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (light ? 0xff343434 : 0xffeaeaea));
    // The light theme's captions of buttons that are off take its button caption colour: the
    // small round buttons' one-letter captions are thin, and a mid grey shows lighter still.
    button.setColour (juce::TextButton::textColourOffId,
                      light ? vex->findColour (juce::TextButton::textColourOffId) : juce::Colour (0xfff0f0f0));
    button.setColour (juce::TextButton::textColourOnId, light ? juce::Colour (0xfff0f0f0) : VEX::black);
}

void MasterPanel::lookAndFeelChanged()
{
    // The base class runs first so findColour below sees the new look-and-feel.
    juce::GroupComponent::lookAndFeelChanged();

    for (auto* button : std::initializer_list<juce::TextButton*>{&muteButton, &dimButton, &monoButton, &polarityButton})
        updateButtonsColourScheme (*button);

    // The headphone rows' mute buttons use the same scheme as the master buttons.
    for (auto& row : headphones)
        updateButtonsColourScheme (row->getMuteButton());

    // The captions lie on the window's background; where the theme's group text colour is too
    // faint on it they take the nearest shade that reads.
    const auto textColour = ColourContrast::readableOn (findColour (VEX::captionColourId),
                                                        findColour (juce::ResizableWindow::backgroundColourId));
    speakerLabel.setColour (juce::Label::textColourId, textColour);
    headphoneLabel.setColour (juce::Label::textColourId, textColour);

    // The headphones' names caption the rows of their knobs: the secondary tone of the text order.
    for (auto& row : headphones)
        row->getNameLabel().setColour (juce::Label::textColourId, VEX::getRowCaptionColourOn (findColour (
                                                                      juce::ResizableWindow::backgroundColourId)));
}

// Draws a one-pixel rule across the top (w + 1 so it reaches the right edge) and a one-pixel line
// down the left edge. The vertical line spans the middle of the height, for example 100 to 250
// when h is 350.
void MasterPanel::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto top = h / 3.5f;
    const auto bottom = h - h / 3.5f;

    g.setColour (findColour (VEX::outlineColourId));
    g.fillRect (0.0f, 0.0f, w + 1.0f, 1.0f);
    g.fillRect (0.0f, top, 1.0f, bottom - top);

    // separatorX comes from the last resized call; the divider is drawn only when headphone rows
    // exist.
    if (!headphones.empty())
        g.drawLine (separatorX, top, separatorX, bottom, 0.5f);
}

// Worked example with w 680 and h 200. speakerW is 400 (680 / 1.7), knobAreaW is 360, knobAreaH is
// 160, knobW is 250, left is x + 75 and knobSize is 156. gridAvail is 84, so the button grid is 84
// pixels square at y + 58.
void MasterPanel::resized()
{
    const auto bounds = getLocalBounds();
    const int x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();

    const int speakerW = juce::jmin (w, (int) (w / 1.7));
    separatorX = (float) (x + speakerW);

    // 20 pixels of margin on each side, clamped at zero so small panels never get negative sizes.
    const int knobAreaW = juce::jmax (0, speakerW - 40);
    const int knobAreaH = juce::jmax (0, h - 40);
    // The knob area is capped at 250 pixels wide and centred in the speaker part.
    const int knobW = juce::jmin (250, knobAreaW);
    const int left = x + (knobAreaW - knobW) / 2 + 20;
    const int knobSize = (int) (knobW / 1.6);

    juce::FlexBox column (juce::FlexBox::Direction::column, juce::FlexBox::Wrap::noWrap,
                          juce::FlexBox::AlignContent::center, juce::FlexBox::AlignItems::center,
                          juce::FlexBox::JustifyContent::center);
    // The caption sits above the knob with an 8-pixel gap. The knob flexes to fill the remaining
    // height but never exceeds knobSize.
    column.items.add (juce::FlexItem (speakerLabel)
                          .withHeight (speakerLabel.getFont().getHeight())
                          .withMinWidth ((float) knobSize)
                          .withMargin (juce::FlexItem::Margin (0.0f, 0.0f, 8.0f, 0.0f)));
    column.items.add (
        juce::FlexItem (speakerVolume).withFlex (1.0f).withMaxHeight ((float) knobSize).withWidth ((float) knobSize));
    column.performLayout (juce::Rectangle<int> (left, y + 20, knobSize, knobAreaH));

    // The buttons form a square 10 pixels right of the knob; its side is the smaller of the width
    // left and the knob area height.
    const int gridAvail = juce::jmax (0, knobW - knobSize - 10);
    const int gridSize = juce::jmin (gridAvail, knobAreaH);

    juce::Grid grid;
    using Track = juce::Grid::TrackInfo;
    grid.templateRows = {Track (juce::Grid::Fr (1)), Track (juce::Grid::Fr (1))};
    grid.templateColumns = {Track (juce::Grid::Fr (1)), Track (juce::Grid::Fr (1))};
    grid.rowGap = grid.columnGap = juce::Grid::Px (5);
    grid.alignItems = juce::Grid::AlignItems::stretch;
    grid.justifyItems = juce::Grid::JustifyItems::stretch;
    // Grid items fill row by row: mute and mono on top, dim and polarity below.
    grid.items = {juce::GridItem (muteButton), juce::GridItem (monoButton), juce::GridItem (dimButton),
                  juce::GridItem (polarityButton)};
    grid.performLayout (juce::Rectangle<int> (left + knobSize + 10 + (gridAvail - gridSize) / 2,
                                              y + 20 + (knobAreaH - gridSize) / 2, gridSize, gridSize));

    if (headphones.empty())
        return;

    juce::FlexBox rows (juce::FlexBox::Direction::column, juce::FlexBox::Wrap::noWrap,
                        juce::FlexBox::AlignContent::center, juce::FlexBox::AlignItems::center,
                        juce::FlexBox::JustifyContent::center);
    // The rows take the width right of the separator, less 15 pixels on each side; for example 680
    // - 400 - 30 = 250.
    const auto rowsW = (float) juce::jmax (0, w - speakerW - 30);
    rows.items.add (juce::FlexItem (headphoneLabel)
                        .withHeight (headphoneLabel.getFont().getHeight())
                        .withWidth (rowsW)
                        .withMargin (juce::FlexItem::Margin (0.0f, 0.0f, 8.0f, 0.0f)));

    // Each row has flex 1, so the rows share the height left under the caption equally.
    for (auto& row : headphones)
        rows.items.add (juce::FlexItem (*row).withFlex (1.0f).withWidth (rowsW));

    rows.performLayout (juce::Rectangle<int> (x + speakerW + 15, y + 15, (int) rowsW, juce::jmax (0, h - 30)));
}
