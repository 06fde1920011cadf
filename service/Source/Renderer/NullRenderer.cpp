/*
 * Registers the renderer "NONE" on construction. Each operation it overrides does nothing, and
 * getActiveMonitoringFormat answers an empty string.
 */
#include "Renderer/NullRenderer.h"

#include "Renderer/RendererDictionary.h"

NullRenderer::NullRenderer()
    : RendererBase ("NONE", false, false)
{
    RendererDictionary::getInstance()->addRenderer (this);
}

void NullRenderer::connectToTarget (juce::String) {}

void NullRenderer::disconnectFromTarget() {}

void NullRenderer::getAvailableMonitoringFormats (juce::StringArray&) const {}

juce::String NullRenderer::getActiveMonitoringFormat()
{
    return {};
}

void NullRenderer::requestMonitoringFormat (juce::StringRef) {}
