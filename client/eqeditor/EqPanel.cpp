// The EQ editor's construction, colours, keyboard shortcuts, commands and accessibility.

#include "EqPanel.h"

#include "dspmodels/DspParameterModel.h"
#include "dspmodels/OutputParameterModel.h"
#include "lookandfeel/BinaryData.h"
#include "lookandfeel/ColourContrast.h"
#include "lookandfeel/VexPalette.h"
#include "model/IDs.h"
#include "widgets/SvgDrawable.h"

namespace
{
// The embedded bytes are decoded as UTF-8 with an explicit size, so they need no terminator.
juce::String resourceText (const char* data, int size)
{
    return juce::String::fromUTF8 (data, size);
}

juce::Path triangle (juce::Point<float> a, juce::Point<float> b, juce::Point<float> c)
{
    juce::Path path;
    path.addTriangle (a, b, c);
    return path;
}

/** A circle of diameter 10 with a horizontal stroke, and a vertical one for the plus sign. */
juce::Path circleSign (bool plus)
{
    juce::Path path;
    // A full turn from 0 to 2π around (5, 5), begun as a new sub-path so that the strokes after it
    // are not joined to it.
    path.addCentredArc (5.0f, 5.0f, 5.0f, 5.0f, 0.0f, 0.0f, juce::MathConstants<float>::twoPi, true);
    path.startNewSubPath (2.5f, 5.0f);
    path.lineTo (7.5f, 5.0f);

    if (plus)
    {
        path.startNewSubPath (5.0f, 2.5f);
        path.lineTo (5.0f, 7.5f);
    }

    return path;
}

void setupShapeButton (juce::ShapeButton& button, const juce::Path& shape)
{
    // The shape keeps its proportions when it is scaled, the button keeps its size, and there is
    // no drop shadow.
    button.setShape (shape, false, true, false);
}
} // namespace

EqPanel::EqPanel (bool labelledCurve, bool hasFullControls, ComponentCommandManager* manager, bool chooserEnabled)
    : juce::Component ("EqPanel")
    , curve (labelledCurve)
    , copyButton ("CopyButton", juce::DrawableButton::ImageFitted,
                  resourceText (BinaryData::CopyIcon_svg, BinaryData::CopyIcon_svgSize), juce::Colours::white, {})
    , pasteButton ("PasteButton", juce::DrawableButton::ImageFitted,
                   resourceText (BinaryData::PasteIcon_svg, BinaryData::PasteIcon_svgSize), juce::Colours::white, {})
    , resetButton ("ResetButton", juce::DrawableButton::ImageFitted,
                   resourceText (BinaryData::ResetIcon_svg, BinaryData::ResetIcon_svgSize), juce::Colours::white, {})
    , undoButton ("UndoButton", juce::DrawableButton::ImageFitted,
                  resourceText (BinaryData::UndoIcon_svg, BinaryData::UndoIcon_svgSize), juce::Colours::white, {})
    , redoButton ("RedoButton", juce::DrawableButton::ImageFitted,
                  resourceText (BinaryData::RedoIcon_svg, BinaryData::RedoIcon_svgSize), juce::Colours::white, {})
    , banner (std::make_unique<BannerComponent>())
    , buttonColour (VEX::azure)
    , nextBandButton ("Next Band", juce::Colours::white, juce::Colours::white.contrasting (0.1f),
                      juce::Colours::white.contrasting (0.2f))
    , previousBandButton ("Previous Band", juce::Colours::white, juce::Colours::white.contrasting (0.1f),
                          juce::Colours::white.contrasting (0.2f))
    , removeBandButton ("Remove Band", juce::Colours::white, juce::Colours::white.contrasting (0.1f),
                        juce::Colours::white.contrasting (0.2f))
    , addBandButton ("Add Band", juce::Colours::white, juce::Colours::white.contrasting (0.1f),
                     juce::Colours::white.contrasting (0.2f))
    , fullControls (hasFullControls)
    , commandManager (manager)
{
    // Only a debug check; later code still checks for null, so a panel without a command manager
    // gets no band commands.
    jassert (commandManager != nullptr);
    setupAccessibility();

    chooser.getProperties().set ("style", 2);
    chooser.setJustificationType (juce::Justification::centredLeft);
    chooser.setEnabled (chooserEnabled);
    chooser.setColour (juce::ComboBox::textColourId, VEX::white);
    addAndMakeVisible (chooser);

    setupButtonStyle (bypassButton, VEX::ButtonStyle::outlinedPill, buttonColour);
    setupButtonStyle (eqBypassButton, VEX::ButtonStyle::outlinedPill, buttonColour);
    setupButtonStyle (muteButton, VEX::ButtonStyle::outlinedCircle, buttonColour);
    setupButtonStyle (soloButton, VEX::ButtonStyle::outlinedCircle, buttonColour);

    // Each caption is attached above its knob (not to its left) after the knob has been added, and
    // takes no clicks so the knob under it stays usable.
    for (auto [label, knob] : {std::pair<SliderLabel*, ParameterSlider*>{&frequencyLabel, &frequencyKnob},
                               {&gainLabel, &gainKnob},
                               {&qualityLabel, &qualityKnob}})
    {
        label->setJustificationType (juce::Justification::centred);
        label->setColour (juce::Label::textColourId, VEX::white);
        // Bold captions (the label keeps the weight as it follows its knob's size), whose stems
        // still read on the output's colour wherever they fall on the pixel grid; the regular
        // ones' do not.
        label->setFont (label->getFont().withTypefaceStyle ("Bold"));
        label->setInterceptsMouseClicks (false, false);
        knob->getProperties().set ("style", 1);
        knob->setColour (juce::Slider::trackColourId, VEX::white);
        knob->setColour (juce::Slider::thumbColourId, VEX::white);
        addAndMakeVisible (*knob);
        label->attachToComponent (knob, false);
        label->setVisible (true);
    }

    frequencyKnob.setDisplayFreqRange (true);
    qualityKnob.getProperties().set ("mode", 2);

    // Added hidden and shown only with full controls, so it still has its place in the focus order
    // set up earlier.
    addChildComponent (bypassButton);
    bypassButton.setVisible (fullControls);
    addAndMakeVisible (eqBypassButton);
    addAndMakeVisible (muteButton);
    addAndMakeVisible (soloButton);
    addAndMakeVisible (curve);

    // Without an undo manager the click does nothing; either way the click counts as handled.
    undoButton.clickCallback = [this] (const juce::ModifierKeys&)
    {
        if (auto* history = undoManager.get())
            history->undo();

        return true;
    };
    redoButton.clickCallback = [this] (const juce::ModifierKeys&)
    {
        if (auto* history = undoManager.get())
            history->redo();

        return true;
    };
    addAndMakeVisible (undoButton);
    addAndMakeVisible (redoButton);

    // Selecting the band that is already bound does not rebind the controls.
    curve.bandSelectedCallback = [this] (int index)
    {
        if (index != bandIndex)
        {
            bandIndex = index;
            bindControls();
        }
    };

    // The copy, paste and reset buttons are always children but are shown, and given actions, only
    // with full controls.
    addChildComponent (copyButton);
    addChildComponent (pasteButton);
    addChildComponent (resetButton);

    if (fullControls)
    {
        copyButton.setVisible (true);
        pasteButton.setVisible (true);
        resetButton.setVisible (true);
        copyButton.clickCallback = [this] (const juce::ModifierKeys&)
        {
            copyToClipboard();
            return true;
        };
        pasteButton.clickCallback = [this] (const juce::ModifierKeys& modifiers)
        {
            pasteClicked (modifiers);
            return true;
        };
        resetButton.clickCallback = [this] (const juce::ModifierKeys&)
        {
            resetState();
            return true;
        };
    }

    bannerText = "SONARWORKS CALIBRATED EQ";
    banner->withText (bannerText);
    addChildComponent (*banner);

    lockIcon = SvgDrawable::parse (resourceText (BinaryData::LockedIcon_svg, BinaryData::LockedIcon_svgSize));
    banner->setIcon (lockIcon.get(), BannerComponent::LEFT);

    // The next triangle points right (apex at 5, 5) and the previous one points left; the 8-pixel
    // border keeps each shape inset inside its button.
    setupShapeButton (nextBandButton, triangle ({0.0f, 0.0f}, {5.0f, 5.0f}, {0.0f, 10.0f}));
    setupShapeButton (previousBandButton, triangle ({0.0f, 5.0f}, {5.0f, 0.0f}, {5.0f, 10.0f}));
    nextBandButton.setBorderSize (juce::BorderSize<int> (8));
    previousBandButton.setBorderSize (juce::BorderSize<int> (8));

    for (auto [button, plus] : {std::pair<juce::ShapeButton*, bool>{&removeBandButton, false}, {&addBandButton, true}})
    {
        setupShapeButton (*button, circleSign (plus));
        button->setOutline (juce::Colours::white, 1.2f);
        // A transparent fill in every state leaves only the outline and sign to show.
        button->setColours (juce::Colours::transparentWhite, juce::Colours::transparentWhite,
                            juce::Colours::transparentWhite);
    }

    removeBandButton.onClick = [this] { curve.removeCurrentFilterBand(); };
    addBandButton.onClick = [this] { addBand(); };

    bandLabel.setJustificationType (juce::Justification::centred);
    bandLabel.setFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), 13.0f, juce::Font::plain)
                           .withTypefaceStyle ("Regular")
                           .withExtraKerningFactor (0.1f)
                           .withPointHeight (13.0f));
    bandLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    bandLabel.setInterceptsMouseClicks (false, false);

    for (auto* component : std::initializer_list<juce::Component*>{&nextBandButton, &previousBandButton, &bandLabel,
                                                                   &removeBandButton, &addBandButton})
        addAndMakeVisible (component);

    // updateShortcuts clears and re-adds these later, depending on whether the panel is hidden.
    muteButton.addShortcut (juce::KeyPress ('m'));
    soloButton.addShortcut (juce::KeyPress ('s'));

    if (commandManager != nullptr)
    {
        commandManager->addTarget (nextBand, this);
        commandManager->addTarget (previousBand, this);
    }

    previousBandButton.onClick = [this] { curve.selectPreviousFilterBand(); };
    nextBandButton.onClick = [this] { curve.selectNextFilterBand(); };

    chooser.onChange = [this]
    {
        // No selection (an output the chooser does not list, such as a headphone output) keeps
        // the output shown; it is no choice of output 0.
        if (chooser.getSelectedId() != 0)
            setChannel (chooser.getSelectedId());

        updateChooserWidth();
    };

    // Runs last, so the accent colour replaces the azure that the buttons were styled with above.
    colourChanged();
}

EqPanel::~EqPanel()
{
    // The panel is removed as a command target first, and the timer and animations are stopped, so
    // none of them reaches the panel while its members are being destroyed.
    if (commandManager != nullptr)
        commandManager->removeTarget (this);

    stopTimer();
    animator.cancelAllAnimations (false);
    coefficientModeListener.reset();
    eqAvailabilityListener.reset();
    dspModel.reset();
    outputModel.reset();
}

juce::Colour EqPanel::getOutputColour (int group)
{
    return VEX::getSpeakerGroupColour (group);
}

// groupIndex may hold an array, whose first element is taken (so [3, 5] gives 3), with 2 for an
// empty array; any other value is converted to an int.
int EqPanel::getGroupOfOutput (const juce::ValueTree& channel)
{
    const auto& group = channel[shared::IDs::groupIndex];

    if (const auto* elements = group.getArray())
        return elements->isEmpty() ? 2 : (int) elements->getFirst();

    return (int) group;
}

juce::Colour EqPanel::getCaptionColour (juce::Colour fill, juce::Colour beneath)
{
    // The fill is laid over an opaque version of the background, so a translucent colour is judged
    // as it appears. White wins when it reaches the legible ratio or does at least as well as the
    // near black; ties go to white.
    const auto shown = beneath.withAlpha (1.0f).overlaidWith (fill);
    const auto dark = juce::Colour (0xff0c0c0c);
    const auto onWhite = ColourContrast::ratio (VEX::white, shown);
    return onWhite >= ColourContrast::legible || onWhite >= ColourContrast::ratio (dark, shown) ? VEX::white : dark;
}

void EqPanel::setupButtonStyle (juce::TextButton& button, VEX::ButtonStyle style, juce::Colour colour)
{
    // The background is looked up through the parent hierarchy, so the caption follows whatever
    // background the button actually sits on.
    const auto caption = getCaptionColour (colour, button.findColour (VEX::panelBackgroundColourId, true));
    button.getProperties().set ("style", (int) style);
    button.setColour (juce::TextButton::buttonColourId, colour);
    button.setColour (juce::TextButton::buttonOnColourId, caption);
    button.setColour (juce::TextButton::textColourOffId, caption);
    // On the caption-coloured fill, the output's colour as a shade dark (or light) enough for the
    // small captions' strokes to read.
    button.setColour (juce::TextButton::textColourOnId,
                      ColourContrast::readableOn (colour.withAlpha (1.0f), caption, 12.0));
    button.setColour (VEX::outlineColourId, caption);

    // The round buttons' one-letter captions would be hardly five pixels high.
    if (style == VEX::ButtonStyle::outlinedCircle)
        button.getProperties().set ("fontHeight", 12);
}

void EqPanel::colourChanged()
{
    // The accent colour drives the knobs, the four text buttons, the banner and, through the
    // caption colour, everything drawn on top of them.
    const auto colour = findColour (VEX::accentColourId);

    for (auto* knob : {&frequencyKnob, &gainKnob, &qualityKnob})
        knob->setColour (juce::Slider::backgroundColourId, colour);

    setupButtonStyle (eqBypassButton, VEX::ButtonStyle::outlinedPill, colour);
    setupButtonStyle (bypassButton, VEX::ButtonStyle::outlinedPill, colour);
    setupButtonStyle (muteButton, VEX::ButtonStyle::outlinedCircle, colour);
    setupButtonStyle (soloButton, VEX::ButtonStyle::outlinedCircle, colour);
    banner->withBackgroundColour (colour);
    applyCaptionColour (getCaptionColour (colour, findColour (VEX::panelBackgroundColourId, true)));
    repaint();
}

void EqPanel::lookAndFeelChanged()
{
    // A translucent output colour shows over the theme's background, which the captions follow.
    colourChanged();
}

// The labels, knobs, chooser, banner and icon buttons all take the one caption colour, so they
// switch together between white and near black.
void EqPanel::applyCaptionColour (juce::Colour caption)
{
    // Everything drawn in white on the output's colour: readable on the dark group colours, in
    // a near black on the light ones.
    for (auto* label : std::initializer_list<juce::Label*>{&frequencyLabel, &gainLabel, &qualityLabel, &bandLabel})
        label->setColour (juce::Label::textColourId, caption);

    for (auto* knob : {&frequencyKnob, &gainKnob, &qualityKnob})
    {
        knob->setColour (juce::Slider::trackColourId, caption);
        knob->setColour (juce::Slider::thumbColourId, caption);
        knob->setColour (juce::Slider::rotarySliderFillColourId, caption);
        knob->setColour (juce::Slider::textBoxTextColourId, caption);

        // The white-on-dark knob writes its captions in white, which does not read on the light
        // group colours; there the standard knob takes the caption colour.
        knob->getProperties().set ("style", caption == VEX::white ? 1 : 0);
    }

    chooser.setColour (juce::ComboBox::textColourId, caption);
    chooser.setColour (juce::ComboBox::arrowColourId, caption);
    banner->withTextColour (caption);

    // The lock is drawn in white; it takes the caption's colour like the text beside it.
    if (lockIcon != nullptr)
    {
        // The colour is replaced in a copy, so lockIcon stays white and every later change of
        // colour can still find white to replace.
        auto icon = lockIcon->createCopy();
        icon->replaceColour (juce::Colours::white, caption);
        banner->setIcon (icon.get(), BannerComponent::LEFT);
    }

    for (auto* button : {&copyButton, &pasteButton, &resetButton, &undoButton, &redoButton})
        button->setIconColours (caption);

    for (auto* button : {&nextBandButton, &previousBandButton})
        button->setColours (caption, caption.contrasting (0.1f), caption.contrasting (0.2f));

    for (auto* button : {&removeBandButton, &addBandButton})
        button->setOutline (caption, 1.2f);
}

// Setting the same state again does nothing. Otherwise the command manager is told, so that
// getCommandInfo can re-evaluate whether the band commands are active, and the shortcuts follow.
void EqPanel::setHidden (bool shouldBeHidden)
{
    if (shouldBeHidden == hidden)
        return;

    hidden = shouldBeHidden;

    if (commandManager != nullptr)
        if (auto* applicationCommands = commandManager->getApplicationCommandManager())
            applicationCommands->commandStatusChanged();

    updateShortcuts();
}

void EqPanel::updateShortcuts()
{
    // All the shortcuts are cleared first so that re-adding them never duplicates one; a hidden
    // panel keeps none.
    for (auto* button : std::initializer_list<juce::Button*>{&muteButton, &soloButton, &copyButton, &pasteButton,
                                                             &undoButton, &redoButton})
        button->clearShortcuts();

    if (hidden)
        return;

    const auto command = juce::ModifierKeys::commandModifier;
    muteButton.addShortcut (juce::KeyPress ('m'));
    soloButton.addShortcut (juce::KeyPress ('s'));
    copyButton.addShortcut (juce::KeyPress ('c', command, 0));
    pasteButton.addShortcut (juce::KeyPress ('v', command, 0));
    undoButton.addShortcut (juce::KeyPress ('z', command, 0));
    // Shift is the only thing that tells redo apart from undo's command-Z.
    redoButton.addShortcut (juce::KeyPress ('z', command | juce::ModifierKeys::shiftModifier, 0));
}

juce::ApplicationCommandTarget* EqPanel::getNextCommandTarget()
{
    // Commands this panel does not handle pass up to the nearest parent component that is a
    // command target.
    return findFirstTargetParentComponent();
}

void EqPanel::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    commands.add (nextBand);
    commands.add (previousBand);
}

void EqPanel::getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    if (commandID == nextBand)
    {
        result.setInfo (TRANS ("Next EQ band"), TRANS ("Move to next EQ band"), "Gui", 0);
        result.addDefaultKeypress (juce::KeyPress::rightKey, juce::ModifierKeys::commandModifier);
    }
    else if (commandID == previousBand)
    {
        result.setInfo (TRANS ("Previous EQ band"), TRANS ("Move to previous EQ band"), "Gui", 0);
        result.addDefaultKeypress (juce::KeyPress::leftKey, juce::ModifierKeys::commandModifier);
    }
    else
    {
        // Unknown commands are left untouched, without the active flag being set.
        return;
    }

    // Command with the right or left arrow steps the bands only while the panel is shown and its
    // controls are visible.
    result.setActive (!hidden && areControlsVisible());
}

bool EqPanel::perform (const InvocationInfo& info)
{
    if (info.commandID == nextBand)
        curve.selectNextFilterBand();
    else if (info.commandID == previousBand)
        curve.selectPreviousFilterBand();
    else
        return false;

    return true;
}

void EqPanel::setupAccessibility()
{
    setTitle ("EQ Panel");
    setFocusContainerType (juce::Component::FocusContainerType::focusContainer);

    const std::pair<juce::Component*, const char*> titles[] = {
        {&bypassButton, "Bypass"}, {&eqBypassButton, "EQ Bypass"}, {&muteButton, "Mute"},
        {&soloButton, "Solo"},     {&frequencyKnob, "Frequency"},  {&gainKnob, "Gain"},
        {&qualityKnob, "Quality"}, {&copyButton, "Copy"},          {&pasteButton, "Paste"},
        {&resetButton, "Reset"},   {&undoButton, "Undo"},          {&redoButton, "Redo"},
    };

    for (const auto& [component, title] : titles)
        component->setTitle (title);

    // The captions and the curve are left out of the accessibility tree; only the controls
    // themselves are announced.
    for (auto* component :
         std::initializer_list<juce::Component*>{&frequencyLabel, &gainLabel, &qualityLabel, &bandLabel, &curve})
        component->setAccessible (false);

    juce::Component* const order[] = {
        &chooser,      &muteButton,         &soloButton,     &copyButton,       &pasteButton,   &resetButton,
        &bypassButton, &previousBandButton, &nextBandButton, &removeBandButton, &addBandButton, &frequencyKnob,
        &gainKnob,     &qualityKnob,        &undoButton,     &redoButton,       &eqBypassButton};

    // The focus order counts from 1 following the array order, because JUCE treats 0 as having no
    // explicit order.
    for (int i = 0; i < (int) std::size (order); ++i)
        order[i]->setExplicitFocusOrder (i + 1);
}
