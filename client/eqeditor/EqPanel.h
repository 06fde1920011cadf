#pragma once

#include "EqCurve.h"
#include "dspmodels/CopiedState.h"
#include "lookandfeel/VexStyles.h"
#include "parameters/PropertyListener.h"
#include "values/ValueModelService.h"
#include "widgets/BannerComponent.h"
#include "widgets/ExtendedDrawableButton.h"
#include "widgets/ParameterSlider.h"
#include "widgets/ParameterTextButton.h"
#include "widgets/SliderLabel.h"
#include "windows/ComponentCommandManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class DspParameterModel;
class OutputParameterModel;

/** The EQ editor of one output: its room-correction curve with the band thumbs, knobs for the
    current band's frequency, gain and quality, band navigation, the output's bypass, EQ bypass,
    mute and solo switches, undo and redo over the output's own history and, with full controls,
    copy, paste and reset of the output's settings. In coefficient mode, or while the device
    reports the EQ controls as unavailable, the band controls fade out and a banner takes their
    place.

    It handles the keyboard commands "Next EQ band" (5) and "Previous EQ band" (6) of the window
    that hosts it, through that window's command map; the commands are inactive while the panel is
    hidden or the band controls are away. Message thread only. */
class EqPanel : public juce::Component, public juce::ApplicationCommandTarget, private juce::Timer
{
public:
    enum CommandIDs
    {
        nextBand = 5,
        previousBand = 6
    };

    /** What a paste writes; the values are those of the speaker setup's sections. */
    enum SETUP_SECTIONS
    {
        ALL = 1,
        EQ = 2,
        TRIM = 3,
        DELAY = 4,
        CROSSOVER = 5
    };

    /** The flags choose the large labelled curve, the full set of controls (BYPASS, copy, paste
        and reset) and an operable channel chooser; the manager (the hosting window, never null)
        receives the panel as the target of commands 5 and 6. */
    EqPanel (bool labelledCurve, bool fullControls, ComponentCommandManager* manager, bool chooserEnabled);

    /** Erases the panel's entries from the manager's map. */
    ~EqPanel() override;

    /** Binds the panel to a device (its State tree and master output) and shows `output`; the
        clipboard may be null. Calls outputSelectionCallback with the output and its group. */
    void setModel (const juce::ValueTree& state, const juce::ValueTree& masterOutput, int output,
                   std::shared_ptr<shared::ValueModelService> service, CopiedState* clipboard);

    /** Shows another output of the bound device. */
    void setChannel (int output);

    /** Binds knobs, switches, listeners and models to the shown output and the current band.
        A control whose parameter is missing is left truly unbound and disabled, so that no edit
        reaches an output shown before. */
    void bindControls();

    /** Shows the band controls or the banner for the two flags. */
    void eqControlModeChanged (bool coefficientMode, bool eqAvailable);

    void startAnimationTask();
    void calculateBounds();
    void updateComponentsVisibility();
    void setupAccessibility();

    /** The colours of one of the panel's text buttons on a fill of colour `colour`. */
    static void setupButtonStyle (juce::TextButton& button, VEX::ButtonStyle style, juce::Colour colour);

    /** Pastes a section of the clipboard into the shown output, as one undo step. */
    void applyCopiedState (SETUP_SECTIONS section);

    /** The paste menu's answer, which comes after the click: pastes the chosen section (0 is no
        choice) unless the panel has been deleted meanwhile. */
    static void pasteMenuAnswered (juce::Component::SafePointer<EqPanel> panel, int choice);

    /** Writes the defaults of the output's trim, delay and crossover and of its bands' gain,
        frequency and quality, as one undo step. */
    void resetState();

    /** Records whether the panel is hidden; commands 5 and 6 and the shortcuts other than "m" and
        "s" are off while it is. */
    void setHidden (bool hidden);
    bool isHidden() const noexcept { return hidden; }

    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform (const InvocationInfo& info) override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void colourChanged() override;
    void lookAndFeelChanged() override;

    /** Called with (output index, group index) after an output has been bound. */
    std::function<void (int, int)> outputSelectionCallback;

    /** Turns the selected output's group colour into the shade the panel shows it in; none shows
        the colour itself. The setup page's panel shows the shade its tab shows. */
    std::function<juce::Colour (juce::Colour)> outputColourShade;

    /** The colour of an output's speaker group, and the group of an output channel ("groupIndex",
        or its first element; an empty array is group 2). */
    static juce::Colour getOutputColour (int group);
    static int getGroupOfOutput (const juce::ValueTree& outputChannel);

    /** The colour that captions drawn on a fill of `fill` take: the palette's white where it stands
        out enough to read, a near black otherwise. A translucent fill is judged over `beneath`. */
    static juce::Colour getCaptionColour (juce::Colour fill, juce::Colour beneath);

    // The parts, for the hosting panels and for tests.
    ParameterSlider& getFrequencyKnob() noexcept { return frequencyKnob; }
    ParameterSlider& getGainKnob() noexcept { return gainKnob; }
    ParameterSlider& getQualityKnob() noexcept { return qualityKnob; }
    SliderLabel& getKnobLabel (int i) noexcept { return i == 0 ? frequencyLabel : i == 1 ? gainLabel : qualityLabel; }
    ParameterTextButton& getBypassButton() noexcept { return bypassButton; }
    ParameterTextButton& getEqBypassButton() noexcept { return eqBypassButton; }
    ParameterTextButton& getMuteButton() noexcept { return muteButton; }
    ParameterTextButton& getSoloButton() noexcept { return soloButton; }
    ExtendedDrawableButton& getCopyButton() noexcept { return copyButton; }
    ExtendedDrawableButton& getPasteButton() noexcept { return pasteButton; }
    ExtendedDrawableButton& getResetButton() noexcept { return resetButton; }
    ExtendedDrawableButton& getUndoButton() noexcept { return undoButton; }
    ExtendedDrawableButton& getRedoButton() noexcept { return redoButton; }
    juce::ShapeButton& getNextBandButton() noexcept { return nextBandButton; }
    juce::ShapeButton& getPreviousBandButton() noexcept { return previousBandButton; }
    juce::ShapeButton& getRemoveBandButton() noexcept { return removeBandButton; }
    juce::ShapeButton& getAddBandButton() noexcept { return addBandButton; }
    juce::Label& getBandLabel() noexcept { return bandLabel; }
    juce::ComboBox& getChooser() noexcept { return chooser; }
    EqCurve& getCurve() noexcept { return curve; }
    BannerComponent& getBanner() noexcept { return *banner; }
    const juce::String& getBannerText() const noexcept { return bannerText; }

    bool isCoefficientMode() const noexcept { return coefficientMode; }
    bool isEqAvailable() const noexcept { return eqAvailable; }
    bool areControlsVisible() const noexcept { return !coefficientMode && eqAvailable; }
    int getBandIndex() const noexcept { return bandIndex; }
    /** The shown output's undo history now (null when the device has none for it). */
    juce::UndoManager* getUndoManager() const { return undoManager.get(); }
    DspParameterModel* getDspModel() const noexcept { return dspModel.get(); }
    OutputParameterModel* getOutputModel() const noexcept { return outputModel.get(); }
    bool isAnimating() const;

    juce::Rectangle<int> getHeaderArea() const noexcept { return headerArea; }
    juce::Rectangle<int> getChooserArea() const noexcept { return chooserArea; }
    juce::Rectangle<int> getBottomArea() const noexcept { return bottomArea; }
    juce::Rectangle<int> getBannerArea() const noexcept { return bannerArea; }
    juce::Rectangle<int> getCurveArea() const noexcept { return curveArea; }

    /** The knob spacing of the last layout. */
    int getKnobSpacing() const noexcept { return knobSpacing; }

    static constexpr int animationMs = 400;
    static constexpr int fadeMs = 100;

private:
    void timerCallback() override;
    void pasteClicked (const juce::ModifierKeys& modifiers);
    void copyToClipboard();
    void addBand();
    void updateChooserWidth();
    void bindKnob (ParameterSlider& knob, const juce::String& name, juce::ValueTree& band);
    void bindSwitch (ParameterTextButton& button, const juce::String& name, juce::ValueTree& channel,
                     const juce::String& text);
    void updateShortcuts();
    void placeControls();
    void applyCaptionColour (juce::Colour caption);
    juce::Array<juce::Component*> getFadingControls();

    juce::Rectangle<int> headerArea, chooserArea, bottomArea, bannerArea, curveArea, wholeArea;
    int chooserWidth = 280;
    int knobSpacing = 20;

    ParameterTextButton bypassButton{"BYPASS"}, eqBypassButton{"BYPASS EQ"}, muteButton{"M"}, soloButton{"S"};
    EqCurve curve;
    ParameterSlider frequencyKnob, gainKnob, qualityKnob;
    SliderLabel frequencyLabel{"FreqLabel", "FREQ"}, gainLabel{"GainLabel", "GAIN"}, qualityLabel{"QualityLabel", "Q"};
    ExtendedDrawableButton copyButton, pasteButton, resetButton, undoButton, redoButton;
    std::shared_ptr<shared::ValueModelService> service;
    std::unique_ptr<DspParameterModel> dspModel;
    std::unique_ptr<OutputParameterModel> outputModel;
    std::unique_ptr<shared::PropertyListener> coefficientModeListener, eqAvailabilityListener;
    juce::ValueTree addBandNode;
    std::unique_ptr<BannerComponent> banner;
    std::unique_ptr<juce::Drawable> lockIcon;
    juce::ComponentAnimator animator;
    juce::ValueTree state, roomCorrectionChannel, outputChannel, masterOutput;
    bool coefficientMode = false, eqAvailable = true;
    int bandIndex = 0;
    CopiedState* clipboard = nullptr;
    // The shown output's history is fetched at each use: a device update renews the histories,
    // also while the panel shows an older tree.
    UndoManagerSource undoManager;
    juce::Colour buttonColour;
    bool hidden = false;
    juce::ShapeButton nextBandButton, previousBandButton, removeBandButton, addBandButton;
    juce::Label bandLabel{"Band Navigation", "BAND"};
    juce::ComboBox chooser{{}};
    const bool fullControls;
    ComponentCommandManager* commandManager;
    juce::String bannerText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EqPanel)
};
