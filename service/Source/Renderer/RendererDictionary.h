#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <vector>

class RendererBase;

/** The process-wide list of renderers, in registration order; a renderer's position is its value in
    the published renderer choice. Holds pointers only: the renderers belong to their owner.

    Filled and emptied by the renderers' owner and read by renderer models, all on the message
    thread; only the creation of the one instance is guarded. */
class RendererDictionary : public juce::DeletedAtShutdown
{
public:
    RendererDictionary() = default;
    ~RendererDictionary() override;

    /** Appends the renderer; a renderer added twice is listed twice. */
    void addRenderer (RendererBase* renderer);

    /** Erases the first entry equal to the renderer, if there is one. */
    void removeRenderer (RendererBase* renderer);

    /** Replaces the caller's vector with the registered renderers in registration order. */
    void getRenderers (std::vector<RendererBase*>& renderers) const;

    /** The first renderer whose name equals the name exactly, or nullptr. */
    RendererBase* getRendererWithName (const juce::String& name) const;

    JUCE_DECLARE_SINGLETON (RendererDictionary, false)

private:
    std::vector<RendererBase*> renderers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RendererDictionary)
};
