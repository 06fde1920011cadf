#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Keeps a bound widget disabled while the param it edits is missing, so that no edit goes into a
    node that nobody hears, and gives it back the enablement its owner (or its node) last set when
    the param is back: what the owner disabled meanwhile stays disabled, and what the owner enables
    while the param is missing waits for it. Message thread. */
class MissingParameterLock : private juce::ComponentListener
{
public:
    /** Made with the widget, before the widget has a parent. */
    explicit MissingParameterLock (juce::Component& widget);
    ~MissingParameterLock() override;

    void setMissing (bool);
    bool isMissing() const { return missing; }

private:
    void componentEnablementChanged (juce::Component&) override;
    void apply (bool enabled);

    juce::Component& widget;
    bool ownFlag; ///< the widget's own flag, which a disabled parent hides from isEnabled()
    bool wanted;  ///< the enablement last set by anyone but this lock
    bool missing = false;
    bool applying = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MissingParameterLock)
};
