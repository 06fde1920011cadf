#pragma once

#include "parameters/ParameterModel.h"
#include "ui/PositionComponentDragger.h"
#include "ui/PositionConstrainer.h"
#include "values/ValueModelService.h"
#include "widgets/UndoManagerSource.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

/** One EQ band of a room-correction channel as the EQ curve shows it: typed models of the band's
    "F", "G", "Q", "T" and coefficient parameters, its magnitude response in dB, and its draggable
    thumb. User edits are written at once; values that arrive from the device are held back while
    the thumb is dragged and for 250 ms after the last edit, so that the thumb does not jump back
    to stale values under the user's hand. Message thread only. */
class FilterBand : private juce::Timer
{
public:
    /** The band's round handle on the curve: 36 x 36 pixels, "LS" or "HS" on shelves. The curve
        places it and makes it its child; a press selects the band, a drag (after 110 ms) moves it
        inside its constraint rectangle. */
    class Thumb : public juce::Component
    {
    public:
        Thumb();
        ~Thumb() override;

        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;
        void resized() override;

        void setSelected (bool shouldBeSelected);
        bool isSelected() const noexcept { return selected; }
        bool isDragging() const noexcept { return dragging; }
        juce::Label& getLabel() noexcept { return label; }

        /** Given the thumb's new centre while it is dragged. */
        std::function<void (juce::Point<double>)> dragCallback;

        /** Called when the thumb is pressed (or selected by the keyboard). */
        std::function<void (Thumb*)> mouseDownCallback;

        /** The rectangle the thumb's centre must stay in. */
        shared::ui::PositionConstrainer constraint;

        /** Where the curve last placed the thumb's centre. */
        juce::Point<int> targetCentre;

        static constexpr int size = 36;

    private:
        const juce::RelativeTime dragDelay{0.11};
        juce::Time pressTime;
        bool selected = false, dragging = false;
        shared::ui::PositionComponentDragger dragger;
        juce::Label label{"ThumbLabel", {}};

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Thumb)
    };

    /** The hold-off after a user's edit during which device values are recorded but not shown. */
    static constexpr int holdOffMs = 250;

    /** Binds the band; `changed` is called after every change of what the band draws. */
    FilterBand (const juce::ValueTree& band, std::shared_ptr<shared::ValueModelService> service,
                std::function<void (FilterBand*)> changed, UndoManagerSource undoManager, bool coefficientMode);
    ~FilterBand() override;

    /** Binds the models of the band's parameters and its coefficient text. */
    void setBandModel (juce::ValueTree band, std::shared_ptr<shared::ValueModelService> service);

    /** The band's response in dB at hz: always finite (minus infinity as -200 dB, NaN as 0 dB). */
    float getMagnitudeForFrequency (float hz) const;

    void getFreqAndGain (int& frequency, float& gain) const;
    float getFrequency() const { return (float) shownFrequency; }
    float getGain() const { return shownGain; }
    double getQuality() const { return shownQuality; }

    /** User edits: shown at once, written through the undo manager, device values held off. */
    void setFrequency (int frequency);
    void setGain (float gain);
    void setQuality (double quality);

    /** Writes "T" through the type model (constrained, notified on change). */
    void setType (int type);
    int getType() const noexcept { return type; }
    int getIndex() const noexcept { return index; }
    double getSampleRate() const noexcept { return sampleRate; }
    bool isCoefficientMode() const noexcept { return coefficientMode; }

    /** Stores a new mode, updates the thumb and tells the owner. */
    void setCoefficientMode (bool shouldUseCoefficients);

    /** Visible when the type is not 11, the band has "F" and "G", its curve (if any) is enabled
        and coefficient mode is off. */
    void updateThumbVisibility();

    /** "LS" on low shelves (4, 5), "HS" on high shelves (6, 7), no label otherwise. */
    void refreshThumbLabel();

    /** Whether the band has both a frequency and a gain parameter, so its thumb can be placed. */
    bool hasFrequencyAndGain() const;

    /** The device's ranges of "F" and "G" (empty without the parameter or its model). */
    juce::Range<int> getFrequencyRange() const;
    juce::Range<float> getGainRange() const;

    Thumb& getThumb() noexcept { return thumb; }

    /** The band's magnitude in dB for each pixel column of the curve (filled by the curve). */
    std::vector<float> responses;

    std::function<void (FilterBand*)> selectedCallback;
    std::function<void (FilterBand*)> typeChangedCallback;

    /** The coefficient parameter names, in the order the band looks for them. */
    static const juce::StringArray& getCoefficientNames();

    /** The sample rate of a coefficient parameter name; 44100 for any other name. */
    static double getSampleRateForCoefficientName (const juce::String& name);

    /** A response made safe to sum and draw: -infinity as -200 dB, +infinity as +200 dB, NaN as 0. */
    static float toFiniteDecibels (double decibels);

private:
    void timerCallback() override;
    void notifyChanged();
    void coefficientsChanged (const juce::String& text);
    bool coefficientsUsable() const;
    void frequencyFromModel (int value);
    void gainFromModel (float value);
    void qualityFromModel (float value);
    void typeFromModel (int value);

    template <typename T> static T constrained (const shared::ParameterModel<T>& model, T value);

    /** A user's edit through the model, with the undo manager of this moment: the models never
        keep one. */
    template <typename T> void writeEdit (shared::ParameterModel<T>& model, T value);

    std::function<void (FilterBand*)> changedCallback;
    Thumb thumb;

    int shownFrequency = 1000;
    float shownGain = 0.0f;
    double shownQuality = 2.0;
    int deviceFrequency = 1000;
    float deviceGain = 0.0f;
    double deviceQuality = 2.0;
    int type = 2;
    bool coefficientMode = false;
    juce::var coefficients;

    std::unique_ptr<shared::ParameterModel<int>> frequencyModel;
    std::unique_ptr<shared::ParameterModel<float>> gainModel;
    std::unique_ptr<shared::ParameterModel<float>> qualityModel;
    std::unique_ptr<shared::ParameterModel<int>> typeModel;
    std::unique_ptr<shared::ParameterModel<juce::String>> coefficientModel;

    UndoManagerSource undoManager;
    int index = -1;
    double sampleRate = 44100.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterBand)
};
