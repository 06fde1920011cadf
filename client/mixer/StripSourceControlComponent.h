#pragma once

#include "values/ValueModelService.h"
#include "widgets/ParameterTextButton.h"

#include <memory>
#include <vector>

/** The source controls of one analogue input channel in a mixer strip: the +10 dB boost and the
    polarity switch, side by side. Both are made whether or not the channel has their parameters;
    a button without one stays unbound. Message thread. */
class StripSourceControlComponent : public juce::Component
{
public:
    StripSourceControlComponent (juce::ValueTree& inputChannel, std::shared_ptr<shared::ValueModelService> service);
    ~StripSourceControlComponent() override;

    /** Puts the prefix before both buttons' titles. */
    void setTitlePrefix (juce::String prefix);

    void lookAndFeelChanged() override;
    void resized() override;

    /** The boost button first, then the polarity button. */
    const std::vector<std::unique_ptr<ParameterTextButton>>& getButtons() const noexcept { return buttons; }

private:
    std::vector<std::unique_ptr<ParameterTextButton>> buttons;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StripSourceControlComponent)
};
