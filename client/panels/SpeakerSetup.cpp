/*
 * Builds the setup panel's speaker page and keeps it bound to the selected output. setModel stores
 * the device, service and clipboard, and uiStateUpdated rebinds the strip through bindControls
 * before handing the selection to the EQ editor. Each binding marks its control "bound".
 * updateEnablement enables a control only while it is bound and the lock button is off, and a
 * coefficient-mode listener drives that button. colourChanged derives the band shade from
 * getBandColour, and resized lays the EQ editor over a knob strip that closes up when the
 * crossover is absent.
 */
#include "SpeakerSetup.h"

#include "app/VexClientApplication.h"
#include "lookandfeel/BinaryData.h"
#include "lookandfeel/ColourContrast.h"
#include "lookandfeel/VexPalette.h"
#include "lookandfeel/VexReadableColours.h"
#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"
#include "widgets/MissingParameterLock.h"
#include "windows/WindowIDs.h"
#include "windows/WindowManager.h"

namespace IDs = shared::IDs;
using shared::ValueTreeHelpers::findParam;
using shared::ValueTreeHelpers::getChildWithIndex;

namespace
{
// Decodes an embedded SVG resource. The size bounds the read, so the data needs no terminator.
juce::String resourceText (const char* data, int size)
{
    return juce::String::fromUTF8 (data, size);
}

constexpr auto labelTextColourId = 0x1000281;
constexpr float lockIconScale = 0.65f;
} // namespace

SpeakerSetup::SpeakerSetup (juce::ValueTree& uiStateTree, ComponentCommandManager* manager)
    : SelectedOutputPanel ("SpeakerSetup", uiStateTree)
    , eqWindowButton ("ExtendedButton", juce::DrawableButton::ImageFitted,
                      resourceText (BinaryData::AdvancedMeterIcon_svg, BinaryData::AdvancedMeterIcon_svgSize),
                      juce::Colours::white, {})
    , eqPanel (false, true, manager, false)
{
    // The EQ editor's bands show the output's colour in the shade of the tab that opens them.
    eqPanel.outputColourShade = [this] (juce::Colour colour) { return getBandColour (colour); };

    for (auto* knob : {&trimKnob, &delayKnob, &crossoverKnob})
        knob->getProperties().set ("style", 0);

    trimKnob.getProperties().set ("mode", 1);
    crossoverKnob.setDisplayFreqRange (true);

    const std::pair<SliderLabel*, ParameterSlider*> labels[] = {
        {&trimLabel, &trimKnob}, {&delayLabel, &delayKnob}, {&crossoverLabel, &crossoverKnob}};

    // Each caption is attached above its knob (attachToComponent with false), so it follows the
    // knob's bounds set in resized. It lets clicks pass through to the knob.
    for (auto [label, knob] : labels)
    {
        label->setInterceptsMouseClicks (false, false);
        label->setJustificationType (juce::Justification::centred);
        label->attachToComponent (knob, false);
    }

    for (auto* button : {&delaySwitch, &crossoverSwitch})
        button->getProperties().set ("style", 7);

    lockButton.setIcon (resourceText (BinaryData::LockedIcon_svg, BinaryData::LockedIcon_svgSize), juce::Colours::white,
                        lockIconScale);
    lockButton.getProperties().set ("style", 1);
    lockButton.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    lockButton.setColour (juce::TextButton::buttonOnColourId, VEX::white);
    lockButton.setColour (juce::TextButton::textColourOffId, VEX::white);
    lockButton.setColour (juce::TextButton::textColourOnId, VEX::black);
    lockButton.setColour (VEX::outlineColourId, VEX::white);
    lockButton.setClickingTogglesState (true);
    lockButton.onClick = [this]
    {
        // The unbound button shows its last state again after a click; the click's own toggle
        // is made here.
        lockButton.valueChangeRequest (!lockButton.getToggleState());
        updateAutoLock();
    };
    addChildComponent (lockButton);

    eqWindowButton.onClick = []
    {
        // Does nothing when the application or its window manager is not there.
        if (auto* application = VexClientApplication::getInstance())
            if (auto* windowManager = application->getWindowManager())
                windowManager->showWindow (Window::IDs::EqWindow);
    };

    for (juce::Component* child : std::initializer_list<juce::Component*>{
             &trimLabel, &delayLabel, &crossoverLabel, &eqPanel, &trimKnob, &delayKnob, &crossoverKnob, &delaySwitch,
             &crossoverSwitch, &eqWindowButton})
        addAndMakeVisible (child);

    colourChanged();
    updateAutoLock();
}

SpeakerSetup::~SpeakerSetup()
{
    // Drops the listener before any member or the base is destroyed, so its callback, which
    // touches lockButton and calls resized, cannot run on a page being torn down.
    coefficientModeListener.reset();
}

void SpeakerSetup::setModel (const juce::ValueTree& state, std::shared_ptr<shared::ValueModelService> newService,
                             CopiedState* newClipboard)
{
    // These are stored before stateChanged, so whatever it refreshes sees the new device. The
    // master output is the Outputs child with index 0.
    service = std::move (newService);
    clipboard = newClipboard;
    deviceState = state;
    masterOutput = getChildWithIndex (state.getChildWithName (IDs::Outputs), 0);
    stateChanged();
}

void SpeakerSetup::setHidden (bool shouldBeHidden)
{
    if (shouldBeHidden == hidden)
        return;

    hidden = shouldBeHidden;
    eqPanel.setHidden (hidden);
}

void SpeakerSetup::uiStateUpdated()
{
    bindControls();
    eqPanel.setModel (deviceState, masterOutput, selectedOutput, service, clipboard);
}

void SpeakerSetup::bindKnob (ParameterSlider& knob, const juce::ValueTree& tree, const juce::String& name)
{
    // An invalid param binds the knob with no service, so the knob has no target. Its "bound"
    // property then reads false, which updateEnablement and bindControls rely on.
    const auto param = findParam (tree, name);
    knob.setParameter (param, param.isValid() ? service : nullptr, nullptr);
    knob.getProperties().set ("bound", param.isValid());
}

void SpeakerSetup::bindSwitch (ParameterTextButton& button, const juce::ValueTree& tree, const juce::String& name)
{
    const auto param = findParam (tree, name);
    button.setParameter (param, param.isValid() ? service : nullptr, "ON", "OFF");
    button.getProperties().set ("bound", param.isValid());
}

void SpeakerSetup::bindControls()
{
    // A parameter the selected output lacks leaves its control unbound: keeping the binding of
    // the output shown before would let an edit here change another speaker.
    bindKnob (crossoverKnob, selectedRoomCorrectionChannel, IDs::crossover);
    // The crossover knob, caption and switch show only when the selected room-correction channel
    // has the parameter. resized reads the same flag to centre the strip.
    crossoverPresent = (bool) crossoverKnob.getProperties()["bound"];

    for (juce::Component* c :
         std::initializer_list<juce::Component*>{&crossoverKnob, &crossoverLabel, &crossoverSwitch})
        c->setVisible (crossoverPresent);

    bindSwitch (crossoverSwitch, selectedRoomCorrectionChannel, IDs::crossoverEnabled);
    bindKnob (trimKnob, selectedOutputChannel, IDs::trim);
    bindKnob (delayKnob, selectedOutputChannel, IDs::delay);
    bindSwitch (delaySwitch, selectedOutputChannel, IDs::delayEnabled);

    if (const auto param = findParam (selectedRoomCorrectionChannel, IDs::coefficientMode); param.isValid())
    {
        // Replacing the listener destroys the one for the output shown before, so only the current
        // output's coefficient mode moves the lock.
        coefficientModeListener = std::make_unique<shared::PropertyListener> (
            param, IDs::value,
            [this] (const juce::var& value)
            {
                // Only a bool or a number counts, and a number locks when it is non-zero. A string
                // or void value leaves the strip unlocked.
                const bool locked =
                    value.isBool() || value.isInt() || value.isInt64() || value.isDouble() ? (bool) value : false;
                lockButton.setVisible (locked);
                lockButton.valueChangeRequest (locked);
                updateAutoLock();
                // The lock button's visibility changes the layout, so the page is laid out again.
                resized();
            },
            true);
    }
    else
    {
        // Without coefficient mode nothing is locked: the earlier output's lock goes with it.
        coefficientModeListener.reset();
        lockButton.setVisible (false);
        lockButton.valueChangeRequest (false);
        updateAutoLock();
    }

    resized();
}

void SpeakerSetup::updateAutoLock()
{
    const bool locked = lockButton.getToggleState();
    lockButton.setButtonText (locked ? "LOCKED" : "UNLOCKED");
    lockButton.setIcon (locked ? resourceText (BinaryData::LockedIcon_svg, BinaryData::LockedIcon_svgSize)
                               : resourceText (BinaryData::UnlockedIcon_svg, BinaryData::UnlockedIcon_svgSize),
                        juce::Colours::white, lockIconScale);
    updateEnablement();
}

void SpeakerSetup::updateEnablement()
{
    const bool locked = lockButton.getToggleState();

    for (juce::Component* c :
         std::initializer_list<juce::Component*>{&delayKnob, &crossoverKnob, &trimKnob, &delaySwitch, &crossoverSwitch})
        MissingParameterLock::setEnabled (*c, !locked && (bool) c->getProperties().getWithDefault ("bound", false));
}

juce::Colour SpeakerSetup::getBandColour (juce::Colour groupColour, juce::Colour beneath, juce::Colour offFill)
{
    // The captions' thin strokes (down to the band's one-letter buttons) read at 4.5:1 only well
    // above it.
    constexpr double captionContrast = 9.0;
    // The group colour is laid over an opaque copy of the background, so a translucent group
    // colour is judged as it actually shows.
    const auto shown = beneath.withAlpha (1.0f).overlaidWith (groupColour);
    // The tab that is on stands out from the one that is off at 3:1, as every toggle does (the
    // fronts' dark purple is lightened on the dark theme's grey).
    const auto fill = ColourContrast::readableOn (shown, offFill, ColourContrast::visible);
    const auto caption = EqPanel::getCaptionColour (fill, beneath);

    // The first fill stands when its caption already reads at 9:1. Otherwise white, then black, is
    // tried: readableOn shifts the fill until that candidate reads on it at 9:1, and the shift is
    // kept only if it still stands out from the off tab at the visible ratio. If neither candidate
    // passes, the unshifted fill is returned.
    if (ColourContrast::ratio (caption, fill) >= captionContrast)
        return fill;

    for (const auto candidate : {VEX::white, VEX::black})
        if (const auto forCaption = ColourContrast::readableOn (fill, candidate, captionContrast);
            ColourContrast::ratio (forCaption, offFill) >= ColourContrast::visible)
            return forCaption;

    return fill;
}

juce::Colour SpeakerSetup::getBandColour (juce::Colour groupColour) const
{
    // Both colours are read at call time, so a theme change yields a new shade.
    return getBandColour (groupColour, findColour (VEX::panelBackgroundColourId),
                          findColour (juce::TextButton::buttonColourId));
}

void SpeakerSetup::colourChanged()
{
    // The bands show the group's colour in the shade that the setup panel's tab shows too.
    eqPanel.setColour (VEX::accentColourId, getBandColour (findColour (VEX::accentColourId)));

    // The knobs' titles take the theme's small-caption colour, which reads on the window's
    // background as drawn.
    const auto caption = findColour (VEX::captionColourId);

    for (auto* label : {&trimLabel, &delayLabel, &crossoverLabel})
        label->setColour (labelTextColourId, caption);

    // The icon and lock colours come from this page's own value for the labels' colour id, not
    // from the caption colour just set on the labels.
    const auto ic = findColour (labelTextColourId);
    eqWindowButton.setIconColours (ic);
    lockButton.setColour (juce::TextButton::buttonOnColourId, ic);
    lockButton.setColour (juce::TextButton::textColourOffId, ic);
    lockButton.setColour (juce::TextButton::textColourOnId, ic.contrasting (1.0f));
    lockButton.setColour (VEX::outlineColourId, ic);
}

void SpeakerSetup::lookAndFeelChanged()
{
    SelectedOutputPanel::lookAndFeelChanged();
    // The bands' shade depends on the theme's fills.
    colourChanged();
}

void SpeakerSetup::resized()
{
    const auto bounds = getLocalBounds();
    const int x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();

    // The strip takes 30% of the height, at most 120 px. For h = 400: strip = 120, the EQ editor
    // gets 280, and the row is 108 high, starting 6 px below the editor.
    const int strip = juce::jmin ((int) (0.3 * h), h, 120);
    const int eqH = h - strip;
    eqPanel.setBounds (x, y, w, eqH);

    const int rowH = juce::jmax (strip - 12, 0);
    const int rowTop = y + eqH + 6;
    const int wp = juce::jmax (w, 0);

    if (lockButton.isVisible())
    {
        // The lock button sits at the row's right end, inset 15 px on each side and centred
        // vertically. For w = 800 and rowH = 108: lw = 120 and v = 42, giving a 90 × 24 button at
        // x + 695.
        const int lw = juce::jmin ((int) (0.21 * wp), wp, 120);
        const int v = (int) (0.39 * rowH);
        lockButton.setBounds (x + wp - lw + 15, rowTop + v, juce::jmax (lw - 30, 0), juce::jmax (rowH - 2 * v, 0));
    }

    const int topEq = juce::jmin (eqH, 65);
    // The EQ-window button is at most 25 px square, 13 px in from the right edge and 13 px below
    // the EQ editor's first 65 px. The jmax guards keep its sizes non-negative on a tiny page.
    const int buttonWidth = juce::jmin (juce::jmax (w, 13) - 13, 25);
    eqWindowButton.setBounds (x + juce::jmax (w, 13) - 13 - buttonWidth, y + topEq + 13, buttonWidth,
                              juce::jmin (juce::jmax (eqH - topEq - 13, 0), 25));

    const int gap = w < 712 ? 20 : juce::jmin ((w - 492) / 11, 80);
    int knob = juce::roundToInt (112.0f * juce::jmin (1.0f, (float) w / (float) (8 * gap + 492)));

    int left = x;

    // Without a crossover, the pair shifts right by half the uncapped knob plus 19 px, which is 75
    // for a 112 knob.
    if (!crossoverPresent)
        left += knob / 2 + 19;

    knob = juce::jmin (knob, (int) (0.91 * rowH));

    // Delay is centred, with trim one knob plus gap to its left and the crossover the same
    // distance to its right. The knobs sit 5 px below the vertically centred top.
    const int dx = left + (wp - knob) / 2;
    const int top = rowTop + (rowH - knob) / 2;
    const int knobY = top + 5;

    delayKnob.setBounds (dx, knobY, knob, knob);
    trimKnob.setBounds (dx - (knob + gap), knobY, knob, knob);

    if (crossoverPresent)
        crossoverKnob.setBounds (dx + knob + gap, knobY, knob, knob);

    // Switches are at most 25 px and hang 15 px past their knob's right edge, 8 px above its
    // bottom. With a knob of 98, the delay switch is at delayKnob.x + 88 and y = top + 65.
    const int on = juce::jmin (knob, 25);
    const int switchY = top + knob - on - 8;
    delaySwitch.setBounds (delayKnob.getX() + knob - on + 15, switchY, on, on);

    if (crossoverPresent)
        crossoverSwitch.setBounds (crossoverKnob.getX() + knob - on + 15, switchY, on, on);
}
