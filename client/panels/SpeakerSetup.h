#pragma once

#include "SelectedOutputPanel.h"
#include "dspmodels/CopiedState.h"
#include "eqeditor/EqPanel.h"
#include "parameters/PropertyListener.h"
#include "values/ValueModelService.h"
#include "widgets/ExtendedDrawableButton.h"
#include "widgets/ParameterIconButton.h"
#include "widgets/ParameterSlider.h"
#include "widgets/ParameterTextButton.h"
#include "widgets/SliderLabel.h"
#include "windows/ComponentCommandManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The speaker page of the setup panel: the selected output's EQ editor above a strip of TRIM,
    DELAY and CROSSOVER knobs with the delay and crossover switches, a button that opens the EQ
    window and, while the output's EQ runs on coefficients, a LOCKED/UNLOCKED button that guards
    the strip. The knobs and switches write without undo. Message thread only. */
class SpeakerSetup : public SelectedOutputPanel
{
public:
    /** The sections of an output's settings that a paste covers. */
    enum SETUP_SECTIONS
    {
        ALL = EqPanel::ALL,
        EQ = EqPanel::EQ,
        TRIM = EqPanel::TRIM,
        DELAY = EqPanel::DELAY,
        CROSSOVER = EqPanel::CROSSOVER
    };

    SpeakerSetup (juce::ValueTree& uiState, ComponentCommandManager* manager);
    ~SpeakerSetup() override;

    /** Binds the page to a device; the clipboard is not owned and may be null. */
    void setModel (const juce::ValueTree& state, std::shared_ptr<shared::ValueModelService> service,
                   CopiedState* clipboard);

    /** Passes a change of the hidden flag on to the EQ editor. */
    void setHidden (bool hidden);

    /** Binds the strip to the selected output. A control whose parameter that output lacks is
        unbound and disabled, so that no edit reaches an output shown before. */
    void bindControls();

    /** Shows the lock button's state and enables the strip exactly when it is unlocked. */
    void updateAutoLock();

    void resized() override;
    void colourChanged() override;
    void lookAndFeelChanged() override;

    /** The shade of a speaker group's colour that the EQ editor's bands and the setup panel's tab
        that opens them share: the colour as it shows over `beneath`, or where its caption would not
        read on it, or it would not stand out from the tab that is off (`offFill`), the nearest
        shade on which a white caption reads at 9:1, or else a black one does. */
    static juce::Colour getBandColour (juce::Colour groupColour, juce::Colour beneath, juce::Colour offFill);

    /** That shade over this page's background, beside this theme's tab that is off. */
    juce::Colour getBandColour (juce::Colour groupColour) const;

    // The parts, for the setup panel and for tests.
    EqPanel& getEqPanel() noexcept { return eqPanel; }
    ParameterSlider& getTrimKnob() noexcept { return trimKnob; }
    ParameterSlider& getDelayKnob() noexcept { return delayKnob; }
    ParameterSlider& getCrossoverKnob() noexcept { return crossoverKnob; }
    ParameterTextButton& getDelaySwitch() noexcept { return delaySwitch; }
    ParameterTextButton& getCrossoverSwitch() noexcept { return crossoverSwitch; }
    SliderLabel& getTrimLabel() noexcept { return trimLabel; }
    SliderLabel& getDelayLabel() noexcept { return delayLabel; }
    SliderLabel& getCrossoverLabel() noexcept { return crossoverLabel; }
    ParameterIconButton& getLockButton() noexcept { return lockButton; }
    ExtendedDrawableButton& getEqWindowButton() noexcept { return eqWindowButton; }
    bool isCrossoverPresent() const noexcept { return crossoverPresent; }

protected:
    void uiStateUpdated() override;

private:
    void bindKnob (ParameterSlider& knob, const juce::ValueTree& tree, const juce::String& name);
    void bindSwitch (ParameterTextButton& button, const juce::ValueTree& tree, const juce::String& name);
    void updateEnablement();

    ExtendedDrawableButton eqWindowButton;
    EqPanel eqPanel;
    ParameterSlider trimKnob, delayKnob, crossoverKnob;
    ParameterTextButton delaySwitch{"ON"}, crossoverSwitch{"ON"};
    SliderLabel trimLabel{"TrimLabel", "TRIM"}, delayLabel{"DelayLabel", "DELAY"},
        crossoverLabel{"CrossoverLabel", "CROSSOVER"};
    ParameterIconButton lockButton{"LOCKED"};
    std::shared_ptr<shared::ValueModelService> service;
    juce::ValueTree masterOutput;
    CopiedState* clipboard = nullptr;
    bool hidden = false;
    bool crossoverPresent = true;
    std::unique_ptr<shared::PropertyListener> coefficientModeListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpeakerSetup)
};
