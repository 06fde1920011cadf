#pragma once

#include "BaseMeterComponent.h"

/** The plain meter of the main window's meter bridge: a narrow centred bar with the meter's name
    below it. */
class MeterComponent : public BaseMeterComponent
{
public:
    MeterComponent (shared::MeterDescription description, int index);
    ~MeterComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The name label; visible only when the meter is wider than 20 pixels. */
    const juce::Label& getNameLabel() const noexcept { return nameLabel; }

private:
    juce::Rectangle<int> getLevelBounds() const override;

    juce::Label nameLabel{"MeterLabel"};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterComponent)
};
