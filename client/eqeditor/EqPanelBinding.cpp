// The EQ editor's binding to a device and an output, its modes, and copy, paste and reset of the
// output's settings.

#include "EqPanel.h"

#include "app/VexUndoManager.h"
#include "dspmodels/DspParameterModel.h"
#include "dspmodels/OutputParameterModel.h"
#include "lookandfeel/VexPalette.h"
#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"
#include "widgets/MissingParameterLock.h"

namespace IDs = shared::IDs;
using shared::ValueTreeHelpers::findParam;
using shared::ValueTreeHelpers::getChildWithIndex;

namespace
{
// The banner's two texts: eqControlModeChanged shows the first while the device reports the EQ
// controls as available, so that the banner then stands for coefficient mode, and the second while
// it reports them unavailable.
const juce::String calibratedText{"SONARWORKS CALIBRATED EQ"};
const juce::String unavailableText{"SONARWORKS PROFILE - EQ NOT AVAILABLE"};
} // namespace

// Stores the device's trees, service and clipboard, then rebuilds the chooser from the
// RoomCorrection channels before showing `output`. The stored trees must be set first, because
// setChannel looks the output up in them.
void EqPanel::setModel (const juce::ValueTree& newState, const juce::ValueTree& newMasterOutput, int output,
                        std::shared_ptr<shared::ValueModelService> newService, CopiedState* newClipboard)
{
    state = newState;
    masterOutput = newMasterOutput;
    service = std::move (newService);
    clipboard = newClipboard;

    // After the current event the chooser reports its (empty) selection change once more, which
    // shows the same output again.
    chooser.clear (juce::sendNotificationAsync);

    // Only children of type Channel become items; any other child of RoomCorrection is skipped.
    for (const auto& channel : state.getChildWithName (IDs::RoomCorrection))
    {
        if (!channel.hasType (IDs::Channel))
            continue;

        // Zero is no item id; a channel without an index cannot be chosen.
        const int id = channel[IDs::index];

        // A channel with no index property reads as 0 here, so it lands in this branch and is
        // logged rather than listed.
        if (id == 0)
        {
            juce::Logger::writeToLog ("EqPanel: a room-correction channel without an index is not offered");
            continue;
        }

        // An unnamed channel is listed by its index; for example, index 3 with no name shows as
        // "3".
        const auto name = channel[IDs::name].toString();

        // The root menu takes repeated ids as given, so two channels that share an index are both
        // listed.
        chooser.getRootMenu()->addItem (id, name.isNotEmpty() ? name : juce::String (id));
    }

    // setChannel comes before updateChooserWidth because the width is measured from the chooser's
    // text, which only shows the output once setChannel has selected it.
    setChannel (output);
    updateChooserWidth();
    juce::Logger::writeToLog ("EqPanel::setModel " + juce::String (output) + " " +
                              juce::String (getGroupOfOutput (outputChannel)));
}

// Looks up the output's room-correction and output channels by index and fetches its history. The
// history must be fetched before bindControls, since the knobs, curve and models all take it. The
// mode flags are read afterwards, from the listeners that bindControls has just recreated.
void EqPanel::setChannel (int output)
{
    roomCorrectionChannel = getChildWithIndex (state.getChildWithName (IDs::RoomCorrection), output, IDs::Channel);
    outputChannel = getChildWithIndex (state.getChildWithName (IDs::Outputs), output, IDs::Channel);
    undoManager = VexUndoManager::getOutputUndoManagerSource (output);

    bindControls();

    // A missing coefficient-mode parameter means band mode. A missing availability parameter, or
    // one without a value, counts as available, matching the members' defaults.
    const bool coefficients =
        coefficientModeListener != nullptr && (bool) coefficientModeListener->getTree()[IDs::value];
    const bool available =
        eqAvailabilityListener == nullptr || (bool) eqAvailabilityListener->getTree().getProperty (IDs::value, true);

    // The curve writes through the same service and history as the knobs, so curve edits and knob
    // edits share one undo list.
    curve.setModel (roomCorrectionChannel, service, undoManager);
    eqControlModeChanged (coefficients, available);
    // The selection is set without a notification, so the chooser does not report a change the
    // panel made itself.
    chooser.setSelectedId (output, juce::dontSendNotification);

    // The group picks the colour, and outputColourShade, if set, turns it into the accent shade.
    const auto group = getGroupOfOutput (outputChannel);
    const auto colour = getOutputColour (group);
    setColour (VEX::accentColourId, outputColourShade ? outputColourShade (colour) : colour);

    // The callback runs last, when everything is bound to the new output.
    if (outputSelectionCallback)
        outputSelectionCallback (output, group);
}

// Binds one knob to a parameter of the band. Each change is mirrored into the curve's selected
// band before the value is requested. The lambda holds the knob by reference, which holds because
// the knobs are members of the panel.
void EqPanel::bindKnob (ParameterSlider& knob, const juce::String& name, juce::ValueTree& band)
{
    const auto param = findParam (band, name);

    if (!param.isValid())
    {
        // Truly unbound: no listener, no writer, nothing of the output shown before.
        knob.setParameter ({}, nullptr, nullptr);
        MissingParameterLock::setEnabled (knob, false);
        return;
    }

    knob.setParameter (param, service, undoManager);
    knob.onValueChange = [this, &knob, name]
    {
        const auto value = knob.getValue();

        // With no band selected on the curve, the value is only requested. A frequency is cut to
        // whole hertz for the curve, for example 1000.7 shows as 1000.
        if (auto* selected = curve.getSelectedFilterBand())
        {
            if (name == IDs::freq)
                selected->setFrequency ((int) value);
            else if (name == IDs::gain)
                selected->setGain ((float) value);
            else
                selected->setQuality (value);
        }

        knob.requestValue (value);
    };
}

// The service is passed only with a found parameter, and the same text serves both states of the
// switch.
void EqPanel::bindSwitch (ParameterTextButton& button, const juce::String& name, juce::ValueTree& channel,
                          const juce::String& text)
{
    const auto param = findParam (channel, name);
    button.setParameter (param, param.isValid() ? service : nullptr, text, text);
    MissingParameterLock::setEnabled (button, param.isValid());
}

void EqPanel::bindControls()
{
    // The knobs follow the band at bandIndex of the shown room-correction channel.
    auto band = getChildWithIndex (roomCorrectionChannel, bandIndex, IDs::Band);
    bindKnob (frequencyKnob, IDs::freq, band);
    bindKnob (gainKnob, IDs::gain, band);
    bindKnob (qualityKnob, IDs::quality, band);

    bindSwitch (bypassButton, IDs::bypass, roomCorrectionChannel, "BYPASS");
    bindSwitch (eqBypassButton, IDs::eqBypass, roomCorrectionChannel, "BYPASS EQ");

    // Reassigning the listener destroys the one bound to the previously shown output. Each
    // listener passes the other flag's current value, so it changes only its own flag.
    if (const auto param = findParam (roomCorrectionChannel, IDs::coefficientMode); param.isValid())
        coefficientModeListener = std::make_unique<shared::PropertyListener> (
            param, IDs::value, [this] (const juce::var& value) { eqControlModeChanged ((bool) value, eqAvailable); },
            true);
    else
        coefficientModeListener.reset();

    if (const auto param = findParam (roomCorrectionChannel, IDs::eqControlsAvailable); param.isValid())
        eqAvailabilityListener = std::make_unique<shared::PropertyListener> (
            param, IDs::value,
            [this] (const juce::var& value) { eqControlModeChanged (coefficientMode, (bool) value); }, false);
    else
        eqAvailabilityListener.reset();

    // An invalid node is kept as it is; addBand then only selects a band on the curve.
    addBandNode = findParam (roomCorrectionChannel, IDs::addFilterBand);

    bindSwitch (muteButton, IDs::mute, outputChannel, "M");
    bindSwitch (soloButton, IDs::solo, outputChannel, "S");
    // The solo switch is hidden, not just disabled, when the output has no solo parameter.
    soloButton.setVisible (soloButton.isEnabled());

    // An Alt-click writes 0 to the master output's soloActive and returns false; any other click
    // returns true.
    if (auto soloActive = findParam (masterOutput, IDs::soloActive); soloActive.isValid())
    {
        soloButton.onModifierClick = [soloActive] (const juce::ModifierKeys& modifiers) mutable
        {
            if (!modifiers.isAltDown())
                return true;

            // The null undo manager keeps this write out of every history.
            soloActive.setProperty (IDs::value, 0, nullptr);
            return false;
        };
    }
    else
    {
        // Cleared, so that no handler holding a previous device's master tree survives a rebind.
        soloButton.onModifierClick = nullptr;
    }

    // Models of another output must never receive a paste or a reset meant for this one.
    dspModel = roomCorrectionChannel.isValid()
                   ? std::make_unique<DspParameterModel> (roomCorrectionChannel, service, undoManager)
                   : nullptr;
    // The models are created anew with the current history, and they are null for a missing
    // channel, which makes paste and reset do nothing.
    outputModel = outputChannel.isValid() ? std::make_unique<OutputParameterModel> (outputChannel, service, undoManager)
                                          : nullptr;
}

// Does nothing when neither flag changes. Otherwise the command manager is told first, since
// commands 5 and 6 depend on areControlsVisible.
void EqPanel::eqControlModeChanged (bool newCoefficientMode, bool newEqAvailable)
{
    if (newCoefficientMode == coefficientMode && newEqAvailable == eqAvailable)
        return;

    if (commandManager != nullptr)
        if (auto* applicationCommands = commandManager->getApplicationCommandManager())
            applicationCommands->commandStatusChanged();

    coefficientMode = newCoefficientMode;
    eqAvailable = newEqAvailable;
    bannerText = eqAvailable ? calibratedText : unavailableText;
    banner->withText (bannerText);

    // The bounds for the new mode are computed before the animation starts, because the animation
    // moves the curve and the banner toward them.
    calculateBounds();
    startAnimationTask();
    updateComponentsVisibility();
    repaint();

    // The curve and the banner are where the animation takes them; the rest is placed at once.
    placeControls();
}

// Nothing is copied unless both of the output's trees exist, so the clipboard never holds half an
// output.
void EqPanel::copyToClipboard()
{
    if (clipboard == nullptr || !roomCorrectionChannel.isValid() || !outputChannel.isValid())
        return;

    clipboard->setRoomCorrectionValueTree (roomCorrectionChannel);
    clipboard->setOutputValueTree (outputChannel);
}

// A plain left click pastes ALL. The Ctrl+V shortcut holds Ctrl with no mouse button down, so it
// also pastes ALL, while a Ctrl-click or a right click opens the menu.
void EqPanel::pasteClicked (const juce::ModifierKeys& modifiers)
{
    // A right click, or a click with Ctrl held, asks which section to paste. The Ctrl+V shortcut
    // holds Ctrl without a mouse button and pastes everything.
    const bool popUp = modifiers.isRightButtonDown() || (modifiers.isCtrlDown() && modifiers.isAnyMouseButtonDown());

    if (!popUp)
    {
        applyCopiedState (ALL);
        return;
    }

    // The item ids are the section values, so the menu's answer maps straight onto SETUP_SECTIONS.
    juce::PopupMenu menu;
    menu.addItem (EQ, "EQ");
    menu.addItem (TRIM, "TRIM");
    menu.addItem (DELAY, "DELAY");
    menu.addItem (CROSSOVER, "CROSSOVER");

    // The answer comes later; an EQ window closed meanwhile has deleted the panel.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&pasteButton),
                        [panel = juce::Component::SafePointer<EqPanel> (this)] (int choice)
                        { pasteMenuAnswered (panel, choice); });
}

// The range 2 to 5 turns away 0, which is a dismissed menu, and ALL, which the menu does not
// offer.
void EqPanel::pasteMenuAnswered (juce::Component::SafePointer<EqPanel> panel, int choice)
{
    if (panel != nullptr && choice >= EQ && choice <= CROSSOVER)
        panel->applyCopiedState ((SETUP_SECTIONS) choice);
}

// All writes fall into one transaction, so a single undo reverts the whole paste. Trim and delay
// go through the output model, and crossover through the room-correction model.
void EqPanel::applyCopiedState (SETUP_SECTIONS section)
{
    if (clipboard == nullptr || !roomCorrectionChannel.isValid() || !outputChannel.isValid() || dspModel == nullptr ||
        outputModel == nullptr)
        return;

    if (auto* history = undoManager.get())
        history->beginNewTransaction();

    // A parameter that is missing from the clipboard, or that has no value, leaves the output's
    // own value untouched.
    const auto paste = [] (auto& model, const juce::ValueTree& copied, const juce::String& name)
    {
        if (copied.isValid() && copied.hasProperty (IDs::value))
            model.setParameter (name, copied[IDs::value]);
    };

    const bool all = section == ALL;

    if (all || section == TRIM)
        paste (*outputModel, clipboard->getOutputParam (IDs::trim), IDs::trim);

    if (all || section == DELAY)
        for (const auto& name : {IDs::delay, IDs::delayEnabled})
            paste (*outputModel, clipboard->getOutputParam (name), name);

    if (all || section == CROSSOVER)
        for (const auto& name : {IDs::crossover, IDs::crossoverEnabled})
            paste (*dspModel, clipboard->getRoomCorrectionParam (name), name);

    // Bands are pasted only while the band controls are shown, so in coefficient mode even ALL
    // leaves the bands alone.
    if ((all || section == EQ) && areControlsVisible())
    {
        for (int i = 0; i < (int) dspModel->getNumBands(); ++i)
        {
            auto* band = dspModel->getBandParameterModel (i);

            // The clipboard band is found by the band model's own index, not by the loop position.
            for (const auto& name : {IDs::filterType, IDs::gain, IDs::freq, IDs::quality})
                paste (*band, clipboard->getBandParam (band->getIndex(), name), name);
        }
    }
}

// One transaction, as with a paste. Trim, delay and crossover are reset in either mode.
void EqPanel::resetState()
{
    if (!roomCorrectionChannel.isValid() || dspModel == nullptr || outputModel == nullptr)
        return;

    if (auto* history = undoManager.get())
        history->beginNewTransaction();

    for (const auto& name : {IDs::trim, IDs::delay, IDs::delayEnabled})
        outputModel->setDefaultParameter (name);

    for (const auto& name : {IDs::crossover, IDs::crossoverEnabled})
        dspModel->setDefaultParameter (name);

    if (!areControlsVisible())
        return;

    // Only gain, frequency and quality are reset; the filter type keeps its value.
    for (int i = 0; i < (int) dspModel->getNumBands(); ++i)
        for (const auto& name : {IDs::gain, IDs::freq, IDs::quality})
            dspModel->getBandParameterModel (i)->setDefaultParameter (name);
}

// Incrementing the value, for example from 4 to 5, writes a new value on every call, so each add
// is a real change of the property.
void EqPanel::addBand()
{
    curve.selectNewFilterBand();

    if (addBandNode.isValid())
        addBandNode.setProperty (IDs::value, (int) addBandNode[IDs::value] + 1, nullptr);
}

// The width is the text's width rounded up plus 32; for example, 121.3 pixels gives 154. jmax
// keeps it from going negative.
void EqPanel::updateChooserWidth()
{
    const auto font = getLookAndFeel().getComboBoxFont (chooser);
    // Rounded up: the text must fit whole, or the chooser shows it cut short.
    chooserWidth = (int) std::ceil (font.getStringWidthFloat (chooser.getText())) + 32;
    chooser.setBounds (chooserArea.getX(), chooserArea.getY(), juce::jmax (0, chooserWidth), chooserArea.getHeight());
}
