/*
 * Keeps the process-wide renderer registry as a vector of non-owning pointers in registration
 * order; removal keeps that order and lookups scan it from the front.
 */
#include "Renderer/RendererDictionary.h"

#include "Renderer/RendererBase.h"

#include <algorithm>

JUCE_IMPLEMENT_SINGLETON (RendererDictionary)

RendererDictionary::~RendererDictionary()
{
    clearSingletonInstance();
}

void RendererDictionary::addRenderer (RendererBase* renderer)
{
    renderers.push_back (renderer);
}

void RendererDictionary::removeRenderer (RendererBase* renderer)
{
    // Only the first match is erased, so a renderer registered twice needs two removals to leave
    // the list.
    const auto found = std::find (renderers.begin(), renderers.end(), renderer);
    if (found != renderers.end())
        renderers.erase (found);
}

void RendererDictionary::getRenderers (std::vector<RendererBase*>& result) const
{
    result = renderers;
}

RendererBase* RendererDictionary::getRendererWithName (const juce::String& name) const
{
    for (auto* renderer : renderers)
        if (renderer->getName() == name)
            return renderer;
    return nullptr;
}
