#pragma once

#include "Renderer/DolbyRenderer.h"
#include "Renderer/RendererDictionary.h"

#include "testing/ZeroconfEnvironment.h"
#include "testing/renderer/ScriptedRendererServer.h"

/** A Dolby renderer for tests of the adapter alone: outside the registry, browsing on the loopback
    interface only, with its discovery object at hand so tests can report servers to it. Its link
    waits generously for a handshake: a busy machine may hold the renderer stand-in back for
    seconds. */
class TestDolbyRenderer : public DolbyRenderer
{
public:
    explicit TestDolbyRenderer (int rendererPort = defaultPort)
        : DolbyRenderer (corvane::test::loopbackInterfaceIndex(), rendererPort)
    {
        RendererDictionary::getInstance()->removeRenderer (this);
        setHandshakeLimit (corvane::test::generousHandshakeLimitMs);
    }

    using DolbyRenderer::getDiscovery;
};
