/*
 * Holds the page registry in a function-local static, so that static registrations in any file
 * find it constructed, whatever their initialisation order.
 */
#include "GalleryPage.h"

namespace corvane::gallery
{
std::vector<GalleryPage>& getGalleryPages()
{
    static std::vector<GalleryPage> pages;
    return pages;
}

GalleryPageRegistration::GalleryPageRegistration (const juce::String& name,
                                                  std::function<std::unique_ptr<juce::Component>()> create)
{
    getGalleryPages().push_back ({name, std::move (create)});
}
} // namespace corvane::gallery
