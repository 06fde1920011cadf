#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The one owner of a bound widget's enabled flag. It keeps the widget disabled while the param
    it edits is missing, so that no edit goes into a node that nobody hears, and gives it back what
    was last wished for it when the param is back: what the owner or the widget itself (a read-only
    node) disabled meanwhile stays disabled, and what they enabled waits for the param.

    JUCE reports an enablement change only when the flag flips, so a `setEnabled (false)` on a
    widget that the lock holds disabled would be lost: wishes made while a param may be missing go
    through setWanted(), or setEnabled() below for an owner. A plain `setEnabled` on the widget
    still counts as a wish while the param is there. Message thread. */
class MissingParameterLock : private juce::ComponentListener
{
public:
    /** Made with the widget, before the widget has a parent. */
    explicit MissingParameterLock (juce::Component& widget);
    ~MissingParameterLock() override;

    void setMissing (bool);
    bool isMissing() const { return missing; }

    /** The enablement wished for the widget, applied at once unless the param is missing. */
    void setWanted (bool enabled);

    /** Enables or disables a component as its owner wishes: a bound widget keeps the wish while
        its param is missing; any other component is simply set. */
    static void setEnabled (juce::Component&, bool enabled);

private:
    void componentEnablementChanged (juce::Component&) override;
    void apply (bool enabled);

    juce::Component& widget;
    bool ownFlag; ///< the widget's own flag, which a disabled parent hides from isEnabled()
    bool wanted;  ///< the enablement last wished by anyone but this lock
    bool missing = false;
    bool applying = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MissingParameterLock)
};
