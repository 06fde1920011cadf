/*
 * Builds one speaker-group row: a bold caption and M and S toggle buttons, wired to the mute and
 * solo params of each member output. Property listeners on those params keep each button on only
 * while every listed param is on. A click flips the whole group through writeAll and then re-reads
 * the params. The constructor also makes an output model per member, and a room-correction model
 * for each member that has a channel there. applyCopiedState writes clipboard values through these
 * models, opening a transaction on each member's output history first.
 */
#include "GroupControlComponent.h"

#include "app/VexUndoManager.h"
#include "dspmodels/DspParameterModel.h"
#include "dspmodels/OutputParameterModel.h"
#include "lookandfeel/ColourContrast.h"
#include "lookandfeel/VexPalette.h"
#include "lookandfeel/VexReadableColours.h"
#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"

namespace IDs = shared::IDs;
using shared::ValueTreeHelpers::findParam;
using shared::ValueTreeHelpers::getChildWithIndex;

namespace
{
/** A switch's value as the buttons read it: only a bool or a number can be on. */
bool isOn (const juce::var& value)
{
    // For example true and 1 are on, while 0, a void value or the string "1" are off.
    return (value.isBool() || value.isInt() || value.isInt64() || value.isDouble()) && (bool) value;
}

constexpr int buttonWidth = 25;
constexpr int buttonGap = 10;
} // namespace

GroupControlComponent::GroupControlComponent (juce::String labelText, int group, juce::ValueTree& outputs,
                                              const juce::ValueTree& roomCorrection,
                                              std::shared_ptr<shared::ValueModelService> service,
                                              const std::vector<int>& memberIndices, CopiedState* copied)
    : groupIndex (group)
    , members (memberIndices)
    , clipboard (copied)
{
    label.setText (labelText, juce::dontSendNotification);
    label.setAccessible (false);
    label.setFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), 12.0f, juce::Font::bold)
                       .withTypefaceStyle ("Bold")
                       .withExtraKerningFactor (0.12f));
    label.setJustificationType (juce::Justification::centredLeft);
    label.setBorderSize ({});
    addAndMakeVisible (label);

    setTitle (labelText);
    setFocusContainerType (juce::Component::FocusContainerType::focusContainer);
    setWantsKeyboardFocus (true);

    const std::pair<AccessibleTextButton*, const char*> buttons[] = {{&muteButton, "Mute"}, {&soloButton, "Solo"}};

    for (auto [button, title] : buttons)
    {
        button->setTitle (title);
        button->accessibleToggle = true;
        button->getProperties().set ("style", 3);
        addAndMakeVisible (button);
    }

    muteButton.onClick = [this] { muteGroup(); };
    soloButton.onClick = [this] { soloGroup(); };
    lookAndFeelChanged();

    for (const int member : members)
    {
        auto output = getChildWithIndex (outputs, member);

        if (auto mute = findParam (output, IDs::mute); mute.isValid())
        {
            muteParams.push_back (mute);
            muteListeners.push_back (std::make_unique<shared::PropertyListener> (
                mute, IDs::value, [this] (const juce::var&) { updateMuteStatus(); }, true));
        }

        if (auto solo = findParam (output, IDs::solo); solo.isValid())
        {
            soloParams.push_back (solo);
            soloListeners.push_back (std::make_unique<shared::PropertyListener> (
                solo, IDs::value, [this] (const juce::var&) { updateSoloStatus(); }, true));
        }
        else
        {
            // One member without a solo param hides S for the whole group, and nothing here shows
            // it again.
            soloButton.setVisible (false);
        }

        // The member's history is fetched at each write: a device update renews the histories.
        const auto history = VexUndoManager::getOutputUndoManagerSource (member);

        // dspModels can end up shorter than members, so only outputModels line up with members by
        // position.
        if (auto channel = getChildWithIndex (roomCorrection, member); channel.isValid())
            dspModels.push_back (std::make_unique<DspParameterModel> (channel, service, history));

        outputModels.push_back (std::make_unique<OutputParameterModel> (output, service, history));
    }

    // Sets both buttons from the gathered params before any change arrives.
    updateMuteStatus();
    updateSoloStatus();
}

GroupControlComponent::~GroupControlComponent()
{
    // The listeners go first because they are declared before the param lists and models;
    // otherwise they would outlive those and could still call updateMuteStatus or updateSoloStatus
    // while they are torn down.
    muteListeners.clear();
    soloListeners.clear();
}

void GroupControlComponent::updateButtonStatus (const std::vector<juce::ValueTree>& params, juce::TextButton& button)
{
    // One member that is off turns the button off: mutes [true, false] leave M off, while [true,
    // true] turn it on.
    const bool all = std::all_of (params.begin(), params.end(),
                                  [] (const juce::ValueTree& param) { return isOn (param[IDs::value]); });
    button.setToggleState (all, juce::dontSendNotification);
}

void GroupControlComponent::updateMuteStatus()
{
    updateButtonStatus (muteParams, muteButton);
}

void GroupControlComponent::updateSoloStatus()
{
    updateButtonStatus (soloParams, soloButton);
}

void GroupControlComponent::writeAll (std::vector<juce::ValueTree>& params, bool value)
{
    // The listeners recompute the button after each write; copies keep the list steady meanwhile.
    auto targets = params;

    for (auto& param : targets)
        param.setProperty (IDs::value, value, nullptr);
}

void GroupControlComponent::muteGroup()
{
    // The button is on exactly when the whole group is muted; a click turns that around.
    updateMuteStatus();
    // Refreshing first bases the choice on the params, not on whatever toggle the click left. With
    // mutes [true, false] M reads off, so true is written to both, and the refresh afterwards
    // turns M on.
    writeAll (muteParams, !muteButton.getToggleState());
    updateMuteStatus();
}

void GroupControlComponent::soloGroup()
{
    updateSoloStatus();
    writeAll (soloParams, !soloButton.getToggleState());
    updateSoloStatus();
}

void GroupControlComponent::applyCopiedState (const SpeakerSetup::SETUP_SECTIONS& section)
{
    // Without a clipboard nothing is pasted and no transaction is opened.
    if (clipboard == nullptr)
        return;

    const bool all = section == SpeakerSetup::ALL;

    // Only a param the clipboard actually holds is written; a missing one leaves the member's
    // value as it was.
    const auto pasteOutput = [this] (BaseDspParameterModel& model, const juce::String& name)
    {
        if (const auto copied = clipboard->getOutputParam (name); copied.isValid())
            model.setParameter (name, copied[IDs::value]);
    };

    const auto pasteRoomCorrection = [this] (BaseDspParameterModel& model, const juce::String& name)
    {
        if (const auto copied = clipboard->getRoomCorrectionParam (name); copied.isValid())
            model.setParameter (name, copied[IDs::value]);
    };

    for (size_t i = 0; i < outputModels.size(); ++i)
    {
        // Each member's history gets a fresh transaction before its output params are written; a
        // member without a history is still pasted.
        if (auto* history = VexUndoManager::getOutputUndoManager (members[i]))
            history->beginNewTransaction();

        auto& model = *outputModels[i];

        if (all || section == SpeakerSetup::TRIM)
            pasteOutput (model, IDs::trim);

        if (all || section == SpeakerSetup::DELAY)
        {
            pasteOutput (model, IDs::delay);
            pasteOutput (model, IDs::delayEnabled);
        }
    }

    // Room-correction params are pasted in a second pass over dspModels, after the output params
    // of every member.
    for (auto& model : dspModels)
    {
        if (all || section == SpeakerSetup::CROSSOVER)
        {
            pasteRoomCorrection (*model, IDs::crossover);
            pasteRoomCorrection (*model, IDs::crossoverEnabled);
        }

        // EQ bands are left alone for any model whose getCoeffMode() is true, even when ALL was
        // chosen.
        if ((all || section == SpeakerSetup::EQ) && !model->getCoeffMode())
        {
            for (size_t b = 0; b < model->getNumBands(); ++b)
            {
                auto* band = model->getBandParameterModel ((int) b);

                if (band == nullptr)
                    continue;

                // Gain, frequency and quality are looked up by the band's own index, so copied
                // band N lands on band N.
                for (const auto& name : {IDs::gain, IDs::freq, IDs::quality})
                    if (const auto copied = clipboard->getBandParam (band->getIndex(), name); copied.isValid())
                        band->setParameter (name, copied[IDs::value]);
            }
        }
    }
}

void GroupControlComponent::lookAndFeelChanged()
{
    // The group's name captions the row of its buttons: the secondary tone of the text order, on
    // the window's background.
    label.setColour (juce::Label::textColourId,
                     VEX::getRowCaptionColourOn (getLookAndFeel().findColour (VEX::windowContentBackgroundColourId)));

    for (auto* button : {&muteButton, &soloButton})
    {
        button->setColour (juce::TextButton::buttonColourId, getLookAndFeel().findColour (VEX::groupButtonColourId));
        button->setColour (juce::TextButton::buttonOnColourId,
                           getLookAndFeel().findColour (VEX::groupButtonOnColourId));
        button->setColour (juce::TextButton::textColourOnId,
                           getLookAndFeel().findColour (VEX::groupButtonTextOnColourId));
        button->setColour (VEX::outlineColourId, juce::Colours::transparentWhite);
    }
}

void GroupControlComponent::resized()
{
    auto area = getLocalBounds();
    // The label takes 60% of the width, and S, a 10 px gap and M are cut from the right end. At
    // width 200 the label gets 0–120, S 175–200, the gap 165–175 and M 140–165. jmin keeps each
    // cut within what is left, so at width 40 S gets 16 and the gap and M get 0.
    label.setBounds (area.removeFromLeft ((int) (0.6 * getWidth())));
    soloButton.setBounds (area.removeFromRight (juce::jmin (buttonWidth, area.getWidth())));
    area.removeFromRight (juce::jmin (buttonGap, area.getWidth()));
    muteButton.setBounds (area.removeFromRight (juce::jmin (buttonWidth, area.getWidth())));
}

void GroupControlComponent::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Only changes of "value" matter; the tree's "name" picks which button is recomputed, and any
    // other name is ignored.
    if (property != IDs::value)
        return;

    if (tree[IDs::name].toString() == IDs::mute)
        updateMuteStatus();
    else if (tree[IDs::name].toString() == IDs::solo)
        updateSoloStatus();
}
