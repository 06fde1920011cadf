#pragma once

#include "parameters/PropertyListener.h"
#include "values/ValueModelService.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** A round dot showing a clock source's status: green when locked (2), red otherwise. */
class ClockStatusIndicator : public juce::Component
{
public:
    explicit ClockStatusIndicator (const juce::String& name);
    ~ClockStatusIndicator() override;

    /** Follows the node's value; the service is not needed. */
    void setParameter (const juce::ValueTree& param, std::shared_ptr<shared::ValueModelService>);

    /** Shows the status as if the node had reported it. */
    void valueChangeRequest (int);

    int getStatus() const { return status; }

    void paint (juce::Graphics&) override;

    static constexpr juce::uint32 lockedColour = 0xff25af43;
    static constexpr juce::uint32 unlockedColour = 0xffe51a1a;

private:
    std::unique_ptr<shared::PropertyListener> valueListener;
    int status = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClockStatusIndicator)
};
