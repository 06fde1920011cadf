/*
 * Gives each bound widget a lock that decides its enabled flag from two inputs: a wished
 * enablement, and whether the param is missing. A process-wide map from widget to lock lets the
 * static setEnabled route an owner's wish to the lock, or else set the component directly. The
 * lock tracks the widget's own flag from enablement callbacks. While it changes the flag itself,
 * an `applying` guard stops those callbacks from counting as wishes.
 */
#include "MissingParameterLock.h"

#include <map>

namespace
{
/** The lock of each bound widget alive. */
std::map<const juce::Component*, MissingParameterLock*>& locks()
{
    static std::map<const juce::Component*, MissingParameterLock*> all;
    return all;
}
} // namespace

MissingParameterLock::MissingParameterLock (juce::Component& widgetToLock)
    : widget (widgetToLock)
    , ownFlag (widgetToLock.isEnabled())
    , wanted (ownFlag)
{
    // With no parent yet, isEnabled() reports the widget's own flag, so ownFlag starts true to it.
    jassert (widget.getParentComponent() == nullptr);
    widget.addComponentListener (this);
    // One entry per widget; a second lock on the same widget would replace this entry.
    locks()[&widget] = this;
}

MissingParameterLock::~MissingParameterLock()
{
    locks().erase (&widget);
    widget.removeComponentListener (this);
}

void MissingParameterLock::setEnabled (juce::Component& component, bool enabled)
{
    if (const auto found = locks().find (&component); found != locks().end())
        found->second->setWanted (enabled);
    else
        component.setEnabled (enabled);
}

void MissingParameterLock::setMissing (bool isMissing)
{
    if (isMissing == missing)
        return;

    missing = isMissing;
    apply (missing ? false : wanted);
}

void MissingParameterLock::setWanted (bool enabled)
{
    wanted = enabled;
    apply (missing ? false : wanted);
}

void MissingParameterLock::apply (bool enabled)
{
    // Only an actual flip is applied, because only a flip produces the callback that keeps ownFlag
    // in step.
    if (enabled == ownFlag)
        return;

    const juce::ScopedValueSetter<bool> ours (applying, true);
    widget.setEnabled (enabled);
}

void MissingParameterLock::componentEnablementChanged (juce::Component&)
{
    // Called only when the widget's own flag flips.
    ownFlag = !ownFlag;

    if (applying)
        return;

    wanted = ownFlag;

    // A widget that enabled itself while its param is missing keeps that as its wish but is
    // switched off again at once.
    if (missing && ownFlag)
        apply (false);
}
