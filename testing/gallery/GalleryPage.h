#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace corvane::gallery
{
/** One page of the gallery: its name (also the name of its pictures) and a function that builds
    the page in the current theme, sized to its content. */
struct GalleryPage
{
    juce::String name;
    std::function<std::unique_ptr<juce::Component>()> create;
};

/** Every registered page, in registration order. */
std::vector<GalleryPage>& getGalleryPages();

/** Registers a page; a page file holds one static instance per page. */
struct GalleryPageRegistration
{
    GalleryPageRegistration (const juce::String& name, std::function<std::unique_ptr<juce::Component>()> create);
};
} // namespace corvane::gallery
