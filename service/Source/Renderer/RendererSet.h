#pragma once

#include "Renderer/DolbyRenderer.h"
#include "Renderer/NullRenderer.h"

#include <memory>

/** The renderers of the service: creates the Dolby renderer, then the null renderer, so the registry
    lists "DOLBY ATMOS RENDERER", "NONE"; the Dolby renderer's threads run from then on. On
    destruction "NONE" goes first, then the Dolby renderer, and both leave the registry if it still
    exists, so a later set can register again. The service creates it first and destroys it last.
    Message thread. */
class RendererSet
{
public:
    /** The Dolby renderer browses on the interface (0: all) and connects on the port. */
    explicit RendererSet (std::uint32_t discoveryInterfaceIndex = 0, int rendererPort = DolbyRenderer::defaultPort);
    ~RendererSet();

    DolbyRenderer& getDolbyRenderer() noexcept { return *dolbyRenderer; }

    /** Ends the Dolby renderer's discovery (DolbyRenderer::stopDiscovery), so that a quit can do it
        before it logs its last line; destruction does it otherwise. */
    void stopDiscovery() { dolbyRenderer->stopDiscovery(); }
    NullRenderer& getNullRenderer() noexcept { return *nullRenderer; }

private:
    std::unique_ptr<DolbyRenderer> dolbyRenderer;
    std::unique_ptr<NullRenderer> nullRenderer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RendererSet)
};
