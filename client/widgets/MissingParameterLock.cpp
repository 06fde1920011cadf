#include "MissingParameterLock.h"

MissingParameterLock::MissingParameterLock (juce::Component& widgetToLock)
    : widget (widgetToLock)
    , ownFlag (widgetToLock.isEnabled())
    , wanted (ownFlag)
{
    jassert (widget.getParentComponent() == nullptr);
    widget.addComponentListener (this);
}

MissingParameterLock::~MissingParameterLock()
{
    widget.removeComponentListener (this);
}

void MissingParameterLock::setMissing (bool isMissing)
{
    if (isMissing == missing)
        return;

    missing = isMissing;
    apply (missing ? false : wanted);
}

void MissingParameterLock::apply (bool enabled)
{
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

    if (missing && ownFlag)
        apply (false);
}
