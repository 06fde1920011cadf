#pragma once

#include "BaseMeterComponent.h"

#include <vector>

/** The meter of the metering window: name, numeric value and, on the first meter of a group, a dB
    scale with the unit "dBFS". */
class ExtendedMeterComponent : public BaseMeterComponent
{
public:
    ExtendedMeterComponent (shared::MeterDescription description, int index, bool showScale);
    ~ExtendedMeterComponent() override;

    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** Ballistics, then the value text on the first frame and every 12th. */
    void update() override;

    /** Draws the scale texts beside the mark lines. */
    void paintMeterScale (juce::Graphics&);

    /** The dB values of the scale marks; -128 is drawn as minus infinity. */
    static const std::vector<int> scaleMarks;

    const std::vector<int>& getMarkPositions() const noexcept { return markPositions; }
    const juce::Label& getNameLabel() const noexcept { return nameLabel; }
    const juce::Label& getValueLabel() const noexcept { return valueLabel; }
    const juce::Label& getUnitLabel() const noexcept { return unitLabel; }

    /** The scale text of a mark: its number, or "-∞" at or below silence. */
    static juce::String markText (int mark);

    /** The indices of the scale marks at `positions` (top to bottom) that get a number, for
        numbers `textHeight` pixels high. */
    static std::vector<size_t> getShownScaleMarks (const std::vector<int>& positions, int textHeight);

private:
    void litHeightChanged() override;
    juce::Rectangle<int> getLevelBounds() const override;
    void updateValueColour();

    std::vector<int> markPositions;
    juce::Label nameLabel{"MeterName"};
    juce::Label valueLabel{"MeterValue"};
    juce::Label unitLabel{"dBFSLabel", "dBFS"};
    juce::Colour scaleText, valueText;
    bool showScale;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExtendedMeterComponent)
};
