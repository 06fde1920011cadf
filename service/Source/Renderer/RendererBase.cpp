#include "Renderer/RendererBase.h"

RendererBase::RendererBase (const juce::String& rendererName, bool providesTargets, bool allowsCustomTarget)
    : name (rendererName)
    , targetListProvided (providesTargets)
    , customTargetAddressAllowed (allowsCustomTarget)
{
}

RendererBase::~RendererBase() = default;

void RendererBase::getAvailableTargets (juce::StringArray&) const {}

void RendererBase::addListener (Listener* listener)
{
    listeners.add (listener);
}

void RendererBase::removeListener (Listener* listener)
{
    listeners.remove (listener);
}
