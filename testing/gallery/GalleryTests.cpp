// Renders every gallery page in the dark and the light theme, keeps the pictures and checks that
// each page shows something and that the themes tell apart.

#include "GalleryPage.h"
#include "testing/gui/OffscreenRenderer.h"
#include "testing/gui/PixelProbe.h"
#include "testing/gui/ScopedTheme.h"
#include "testing/gui/TestArtefacts.h"

#include <gtest/gtest.h>

namespace corvane::gallery
{
namespace
{
std::vector<std::string> getPageNames()
{
    std::vector<std::string> names;

    for (const auto& page : getGalleryPages())
        names.push_back (page.name.toStdString());

    return names;
}

// Returns the first page with that name, as a pointer into the registry, which stays valid only
// while no further page is added.
const GalleryPage* findPage (const std::string& name)
{
    for (const auto& page : getGalleryPages())
        if (page.name.toStdString() == name)
            return &page;

    return nullptr;
}

class GalleryPageTest : public ::testing::TestWithParam<std::string>
{
};

TEST_P (GalleryPageTest, ShowsSomethingAndDiffersBetweenThemes)
{
    const auto* page = findPage (GetParam());
    ASSERT_NE (page, nullptr);
    // Filled at index (int) theme; the check after the loop compares entries 0 and 1.
    juce::Image pictures[2];

    for (const auto theme : {VEX::ThemeId::dark, VEX::ThemeId::light})
    {
        // The page is built inside the theme's scope, so its colours are those of the theme under
        // test.
        test::ScopedTheme scopedTheme (theme);
        auto component = page->create();
        ASSERT_NE (component, nullptr);
        // Pages are meant to size themselves to their content; a zero-sized page would render
        // nothing to check.
        ASSERT_GT (component->getWidth(), 0);
        ASSERT_GT (component->getHeight(), 0);

        auto picture = test::OffscreenRenderer::render (*component, 1.0f);
        const auto themeName = test::ScopedTheme::getName (theme);
        // Each picture is kept under the page's name followed by the theme's name.
        test::TestArtefacts::writePng (picture, page->name + "-" + themeName);
        EXPECT_FALSE (test::PixelProbe (picture).isUniform())
            << page->name << " is empty in the " << themeName << " theme";
        pictures[(int) theme] = picture;
    }

    EXPECT_TRUE (test::PixelProbe (pictures[0]).differsFrom (pictures[1]))
        << GetParam() << " looks the same in both themes";
}

// One test instance per registered page, taking its parameter from the page's name.
INSTANTIATE_TEST_SUITE_P (Pages, GalleryPageTest, ::testing::ValuesIn (getPageNames()),
                          [] (const ::testing::TestParamInfo<std::string>& param)
                          {
                              // Test names may hold only letters, digits and underscores, so every
                              // other character becomes an underscore, as "Mixer strip" becomes
                              // "Mixer_strip".
                              auto name = param.param;

                              for (auto& c : name)
                                  if (!std::isalnum ((unsigned char) c))
                                      c = '_';

                              return name;
                          });
} // namespace
} // namespace corvane::gallery
