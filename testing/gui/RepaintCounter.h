#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace corvane::test
{
/** Counts a component's repaint requests, its own and its children's, as JUCE hands them to the
    component's cached image before it passes them on to the window, and keeps the areas asked
    for (in the component's coordinates; a request for the whole component keeps its bounds). The
    window's own exposes never come through here, so the count holds whatever else shares the
    display. A top-level window paints itself, never its cached image. Install it with
    `setCachedComponentImage`, which hands it to the component; the component must be visible. */
struct RepaintCounter : juce::CachedComponentImage
{
    explicit RepaintCounter (juce::Component& c)
        : component (c)
    {
    }

    void paint (juce::Graphics&) override {}

    bool invalidateAll() override
    {
        ++wholeRequests;
        areas.push_back (component.getLocalBounds());
        return ++requests > 0;
    }

    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.push_back (area);
        return ++requests > 0;
    }

    void releaseResources() override {}

    void clear()
    {
        requests = wholeRequests = 0;
        areas.clear();
    }

    juce::Component& component;
    int requests = 0;
    int wholeRequests = 0;
    std::vector<juce::Rectangle<int>> areas;
};
} // namespace corvane::test
