#pragma once

#include "Renderer/DolbyRenderer.h"
#include "Renderer/RendererDictionary.h"

#include "testing/ZeroconfEnvironment.h"

/** A Dolby renderer for tests of the adapter alone: outside the registry, browsing on the loopback
    interface only, with its discovery object at hand so tests can report servers to it. */
class TestDolbyRenderer : public DolbyRenderer
{
public:
    explicit TestDolbyRenderer (int rendererPort = defaultPort)
        : DolbyRenderer (corvane::test::loopbackInterfaceIndex(), rendererPort)
    {
        RendererDictionary::getInstance()->removeRenderer (this);
    }

    using DolbyRenderer::getDiscovery;
};
