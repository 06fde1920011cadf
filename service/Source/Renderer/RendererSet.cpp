#include "Renderer/RendererSet.h"

#include "Renderer/RendererDictionary.h"

RendererSet::RendererSet (std::uint32_t discoveryInterfaceIndex, int rendererPort)
    : dolbyRenderer (std::make_unique<DolbyRenderer> (discoveryInterfaceIndex, rendererPort))
    , nullRenderer (std::make_unique<NullRenderer>())
{
}

RendererSet::~RendererSet()
{
    // Taken from the registry before they go, so nothing can find a renderer being destroyed.
    if (auto* registry = RendererDictionary::getInstanceWithoutCreating())
    {
        registry->removeRenderer (nullRenderer.get());
        registry->removeRenderer (dolbyRenderer.get());
    }
    nullRenderer.reset();
    dolbyRenderer.reset();
}
