// The contrast of every button caption and icon against the fill beneath it, measured in the pixels
// of the gallery pages in both themes.

#include "GalleryPage.h"
#include "lookandfeel/VexPalette.h"
#include "speakerprofiles/ProfileComponent.h"
#include "testing/gui/OffscreenRenderer.h"
#include "testing/gui/PixelProbe.h"
#include "testing/gui/ScopedTheme.h"
#include "testing/gui/TestArtefacts.h"
#include "widgets/ParameterIconButton.h"

#include <gtest/gtest.h>

namespace corvane::gallery
{
namespace
{
void findButtons (juce::Component& parent, std::vector<juce::Button*>& found)
{
    for (auto* child : parent.getChildren())
    {
        // Hidden controls (a strip's input controls while they are put away) draw nothing.
        if (!child->isVisible() || child->getBounds().isEmpty())
            continue;

        if (auto* button = dynamic_cast<juce::Button*> (child))
            found.push_back (button);

        findButtons (*child, found);
    }
}

/** One button's caption (text or icon) and the contrast measured for it. */
struct Measurement
{
    juce::String name;
    bool enabled;
    double contrast;
};

/** Renders the page, takes every caption and icon away and renders it again. Where the two pictures
    differ inside a button, a caption pixel lies over the fill that the second picture shows. Glyph
    edges blend into the fill; their cores carry the caption's own colour, so the caption's contrast
    is the largest contrast of such a pixel to the fill beneath it. Rendered at twice the size, so
    that even thin strokes have cores. */
std::vector<Measurement> measureCaptions (juce::Component& page)
{
    constexpr float scale = 2.0f;
    std::vector<juce::Button*> buttons;
    findButtons (page, buttons);
    std::vector<juce::String> names;

    for (auto* button : buttons)
    {
        auto* cell = button->getParentComponent();
        names.push_back ((button->getButtonText().isNotEmpty() ? button->getButtonText() : juce::String ("icon")) +
                         " in \"" + (cell != nullptr ? cell->getName() : juce::String()) + "\"");
    }

    const test::PixelProbe with (test::OffscreenRenderer::render (page, scale));

    const juce::DrawableComposite blank;

    for (auto* button : buttons)
    {
        button->setButtonText ({});

        if (auto* iconButton = dynamic_cast<ParameterIconButton*> (button))
            iconButton->setIcon (std::make_unique<juce::DrawableComposite>(), juce::Colours::transparentBlack, 0.65f);
        else if (auto* drawableButton = dynamic_cast<juce::DrawableButton*> (button))
            drawableButton->setImages (&blank);
    }

    const test::PixelProbe without (test::OffscreenRenderer::render (page, scale));
    std::vector<Measurement> measurements;

    for (size_t i = 0; i < buttons.size(); ++i)
    {
        const auto area = (page.getLocalArea (buttons[i], buttons[i]->getLocalBounds()).toFloat() * scale)
                              .getSmallestIntegerContainer();
        double largest = 0.0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (!test::PixelProbe::isClose (with.at (x, y), without.at (x, y), 1))
                    largest = juce::jmax (largest, test::PixelProbe::contrastRatio (with.at (x, y), without.at (x, y)));

        if (largest > 0.0)
            measurements.push_back ({names[i], buttons[i]->isEnabled(), largest});
    }

    return measurements;
}

/** The pages whose buttons take their fill and caption colours from the theme. */
const char* const pagesWithThemeButtons[] = {"buttons", "parameter-widgets", "channel-strips", "room-view", "meters"};

/** The usual threshold for legible text. A disabled control is exempt from it, as the usual rules
    exempt inactive controls: its caption is drawn at half alpha on purpose, and need only stay
    visible. */
constexpr double legible = 4.5, visible = 2.0;

class CaptionContrastTest : public ::testing::TestWithParam<VEX::ThemeId>
{
};

TEST_P (CaptionContrastTest, EveryButtonCaptionStandsOutFromItsFill)
{
    test::ScopedTheme theme (GetParam());
    juce::String report;

    for (const auto* pageName : pagesWithThemeButtons)
    {
        SCOPED_TRACE (pageName);
        const GalleryPage* page = nullptr;

        for (const auto& candidate : getGalleryPages())
            if (candidate.name == pageName)
                page = &candidate;

        ASSERT_NE (page, nullptr);
        auto component = page->create();
        std::vector<juce::Button*> buttons;
        findButtons (*component, buttons);
        const auto measurements = measureCaptions (*component);
        EXPECT_EQ (measurements.size(), buttons.size()) << "every button shows a caption or an icon";

        for (const auto& m : measurements)
        {
            EXPECT_GE (m.contrast, m.enabled ? legible : visible) << m.name << (m.enabled ? "" : " (disabled)");
            report << pageName << ": " << m.name << (m.enabled ? "" : " (disabled)") << " "
                   << juce::String (m.contrast, 2) << "\n";
        }
    }

    const auto folder = test::TestArtefacts::getFolder();
    folder.createDirectory();
    folder.getChildFile ("caption-contrast-" + test::ScopedTheme::getName (GetParam()) + ".txt")
        .replaceWithText (report);
}

/** The mixer's text captions (mute, solo, dim and the rest, lit and unlit) against their fills.
    Its eye icons are left out: a hidden group's eye is drawn faint on purpose. */
TEST_P (CaptionContrastTest, EveryMixerCaptionIsLegible)
{
    test::ScopedTheme theme (GetParam());
    const auto found = std::find_if (getGalleryPages().begin(), getGalleryPages().end(),
                                     [] (const GalleryPage& page) { return page.name == "mixer"; });
    ASSERT_NE (found, getGalleryPages().end());
    auto component = found->create();
    juce::String report;
    int mutes = 0;

    for (const auto& m : measureCaptions (*component))
    {
        if (m.name.startsWith ("icon"))
            continue;

        mutes += m.name.startsWith ("M in") ? 1 : 0;
        EXPECT_GE (m.contrast, m.enabled ? legible : visible) << m.name << (m.enabled ? "" : " (disabled)");
        report << "mixer: " << m.name << (m.enabled ? "" : " (disabled)") << " " << juce::String (m.contrast, 2)
               << "\n";
    }

    EXPECT_GT (mutes, 0);
    const auto folder = test::TestArtefacts::getFolder();
    folder.createDirectory();
    folder.getChildFile ("mixer-caption-contrast-" + test::ScopedTheme::getName (GetParam()) + ".txt")
        .replaceWithText (report);
}

/** The profile tiles' names, in every state the profiles page shows (active, inactive, invalid,
    hovered), against what the panel stands on, and the badges' numbers against their discs. */
TEST_P (CaptionContrastTest, EveryProfileNameAndBadgeIsLegible)
{
    test::ScopedTheme theme (GetParam());
    const auto found = std::find_if (getGalleryPages().begin(), getGalleryPages().end(),
                                     [] (const GalleryPage& page) { return page.name == "profiles"; });
    ASSERT_NE (found, getGalleryPages().end());
    auto component = found->create();
    std::vector<ProfileComponent*> tiles;
    const std::function<void (juce::Component&)> collect = [&] (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* tile = dynamic_cast<ProfileComponent*> (child); tile != nullptr && tile->isVisible())
                tiles.push_back (tile);

            collect (*child);
        }
    };
    collect (*component);
    ASSERT_EQ (tiles.size(), 10u);

    for (auto* tile : tiles)
    {
        EXPECT_GE (test::PixelProbe::contrastRatio (tile->getNameColour(), tile->getBackground()), legible)
            << tile->getProfileName();

        if (juce::isPositiveAndBelow (tile->getPositionIndex(), 4))
        {
            EXPECT_GE (test::PixelProbe::contrastRatio (tile->findColour (juce::TextButton::textColourOffId),
                                                        tile->findColour (VEX::panelBackgroundColourId)),
                       legible);
        }
    }
}

/** Tabs are the settings panel's only way between its pages, so even a disabled tab's caption
    stays legible (dimmer than the others, but at 4.5:1). */
TEST_P (CaptionContrastTest, EveryTabCaptionIsLegibleAlsoWhenDisabled)
{
    test::ScopedTheme theme (GetParam());
    const auto found = std::find_if (getGalleryPages().begin(), getGalleryPages().end(),
                                     [] (const GalleryPage& page) { return page.name == "tabs"; });
    ASSERT_NE (found, getGalleryPages().end());
    auto component = found->create();
    const auto measurements = measureCaptions (*component);
    ASSERT_EQ (measurements.size(), 8u) << "four tabs in each of two bars";

    for (const auto& m : measurements)
        EXPECT_GE (m.contrast, legible) << m.name << (m.enabled ? "" : " (disabled)");
}

/** The labels of a page that stand on the page itself: not the ones inside sliders, combo boxes
    and editors, whose fills the widgets draw themselves. */
void findPageLabels (juce::Component& parent, std::vector<juce::Label*>& found)
{
    for (auto* child : parent.getChildren())
    {
        if (!child->isVisible() || dynamic_cast<juce::Slider*> (child) != nullptr ||
            dynamic_cast<juce::ComboBox*> (child) != nullptr)
            continue;

        if (auto* label = dynamic_cast<juce::Label*> (child))
            found.push_back (label);

        findPageLabels (*child, found);
    }
}

/** Every text of the settings pages against the page's background, or against the label's own
    backing where it has one. */
TEST_P (CaptionContrastTest, EverySettingsTextIsLegible)
{
    test::ScopedTheme theme (GetParam());
    int pages = 0;

    for (const auto& page : getGalleryPages())
    {
        if (!page.name.startsWith ("settings-"))
            continue;

        SCOPED_TRACE (page.name);
        ++pages;
        auto component = page.create();
        std::vector<juce::Label*> labels;
        findPageLabels (*component, labels);
        EXPECT_FALSE (labels.empty());

        for (auto* label : labels)
        {
            if (label->getText().isEmpty())
                continue;

            const auto backing = label->findColour (juce::Label::backgroundColourId);
            const auto background =
                backing.isOpaque() ? backing : label->findColour (VEX::panelBackgroundColourId).withAlpha (1.0f);
            EXPECT_GE (test::PixelProbe::contrastRatio (label->findColour (juce::Label::textColourId).withAlpha (1.0f),
                                                        background),
                       legible)
                << label->getText();
        }
    }

    EXPECT_GT (pages, 0);
}

void findTitledGroups (juce::Component& parent, std::vector<juce::GroupComponent*>& found)
{
    for (auto* child : parent.getChildren())
    {
        if (!child->isVisible() || child->getBounds().isEmpty())
            continue;

        if (auto* group = dynamic_cast<juce::GroupComponent*> (child);
            group != nullptr && group->getText().isNotEmpty())
            found.push_back (group);

        findTitledGroups (*child, found);
    }
}

/** Every group's title (the panels' captions such as "ROOM") against what it stands on, on every
    page: rendered with and without the titles, each title's contrast measured as the buttons'
    captions are. */
TEST_P (CaptionContrastTest, EveryGroupTitleIsLegible)
{
    constexpr float scale = 2.0f;
    test::ScopedTheme theme (GetParam());
    juce::String report;
    int measured = 0;

    for (const auto& page : getGalleryPages())
    {
        SCOPED_TRACE (page.name);
        auto component = page.create();
        std::vector<juce::GroupComponent*> groups;
        findTitledGroups (*component, groups);

        if (groups.empty())
            continue;

        std::vector<juce::String> titles;
        const test::PixelProbe with (test::OffscreenRenderer::render (*component, scale));

        for (auto* group : groups)
        {
            titles.push_back (group->getText());
            group->setText ({});
        }

        const test::PixelProbe without (test::OffscreenRenderer::render (*component, scale));

        for (size_t i = 0; i < groups.size(); ++i)
        {
            const auto area = (component->getLocalArea (groups[i], groups[i]->getLocalBounds()).toFloat() * scale)
                                  .getSmallestIntegerContainer();
            double largest = 0.0;

            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    if (!test::PixelProbe::isClose (with.at (x, y), without.at (x, y), 1))
                        largest =
                            juce::jmax (largest, test::PixelProbe::contrastRatio (with.at (x, y), without.at (x, y)));

            // A group that draws no title of its own (its content covers it) has nothing to read.
            if (largest > 0.0)
            {
                ++measured;
                EXPECT_GE (largest, legible) << titles[i];
                report << page.name << ": " << titles[i] << " " << juce::String (largest, 2) << "\n";
            }
        }
    }

    EXPECT_GT (measured, 0);
    const auto folder = test::TestArtefacts::getFolder();
    folder.createDirectory();
    folder.getChildFile ("group-title-contrast-" + test::ScopedTheme::getName (GetParam()) + ".txt")
        .replaceWithText (report);
}

INSTANTIATE_TEST_SUITE_P (Themes, CaptionContrastTest, ::testing::Values (VEX::ThemeId::dark, VEX::ThemeId::light),
                          [] (const ::testing::TestParamInfo<VEX::ThemeId>& theme)
                          { return test::ScopedTheme::getName (theme.param).toStdString(); });
} // namespace
} // namespace corvane::gallery
