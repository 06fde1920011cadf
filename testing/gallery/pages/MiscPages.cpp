// Scroll bars, tabs, the listening-position icon and every SVG resource.

#include "GalleryGrid.h"
#include "GalleryPage.h"
#include "lookandfeel/BinaryData.h"
#include "lookandfeel/VexLookAndFeel.h"

namespace corvane::gallery
{
namespace
{
std::unique_ptr<juce::ScrollBar> createScrollBar (bool vertical)
{
    auto bar = std::make_unique<juce::ScrollBar> (vertical);
    bar->setRangeLimits (0.0, 100.0);
    bar->setCurrentRange (30.0, 25.0);
    return bar;
}

std::unique_ptr<juce::Component> createScrollBarPage()
{
    auto grid = std::make_unique<GalleryGrid> (2, 200, 180);
    grid->add (createScrollBar (true), "vertical");
    grid->add (createScrollBar (false), "horizontal");
    return grid;
}

/** The settings panel's tabs at the left, with the bar as deep as the panel makes it: its width
    divided by 4.5, at most 330 pixels. */
std::unique_ptr<juce::TabbedComponent> createSettingsTabs (int panelWidth)
{
    auto tabs = std::make_unique<juce::TabbedComponent> (juce::TabbedButtonBar::TabsAtLeft);
    tabs->setTabBarDepth (juce::jmin (330, (int) ((float) panelWidth / 4.5f)));
    tabs->setOutline (0);

    for (const auto* name : {"GENERAL", "RENDERER", "AES ROUTING", "REMOTES"})
        tabs->addTab (name, juce::Colours::transparentBlack, new juce::Component(), true);

    tabs->setCurrentTabIndex (1, false);
    tabs->getTabbedButtonBar().getTabButton (2)->setEnabled (false);
    return tabs;
}

std::unique_ptr<juce::Component> createTabPage()
{
    // The narrowest panel (600 pixels: a bar 133 deep) and the widest bar (330), both as tall as
    // the settings window, so that every tab fits.
    auto grid = std::make_unique<GalleryGrid> (2, 760, 600);
    grid->add (createSettingsTabs (600), "tabs at the left, bar 133 deep; AES ROUTING disabled");
    grid->add (createSettingsTabs (1500), "tabs at the left, bar 330 deep; AES ROUTING disabled");
    return grid;
}

/** The listening-position icon at two sizes, drawn through the look-and-feel's icon cache. */
class ListeningPositionIcons : public juce::Component
{
public:
    void paint (juce::Graphics& g) override
    {
        if (auto* lf = dynamic_cast<VexLookAndFeel*> (&getLookAndFeel()))
        {
            lf->drawIcon (g, {10.0f, 10.0f, 40.0f, 110.0f}, VEX::IconStyle::referenceHead);
            lf->drawIcon (g, {80.0f, 10.0f, 60.0f, 150.0f}, VEX::IconStyle::referenceHead);
        }
    }
};

std::unique_ptr<juce::Component> createListeningPositionPage()
{
    auto grid = std::make_unique<GalleryGrid> (1, 200, 200);
    grid->add (std::make_unique<ListeningPositionIcons>(), "listening position");
    return grid;
}

/** One SVG resource on a dark tile, so that white icons show in both themes. */
class SvgTile : public juce::Component
{
public:
    explicit SvgTile (const char* resourceName)
    {
        int size = 0;

        if (const auto* data = BinaryData::getNamedResource (resourceName, size))
            drawable = juce::Drawable::createFromImageData (data, (size_t) size);
    }

    void paint (juce::Graphics& g) override
    {
        g.setColour (juce::Colour (0xff3c3c3b));
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);

        if (drawable != nullptr)
            drawable->drawWithin (g, getLocalBounds().reduced (8).toFloat(), juce::RectanglePlacement::centred, 1.0f);
    }

private:
    std::unique_ptr<juce::Drawable> drawable;
};

std::unique_ptr<juce::Component> createSvgPage()
{
    auto grid = std::make_unique<GalleryGrid> (5, 150, 90);

    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const juce::String name (BinaryData::namedResourceList[i]);

        if (name.endsWith ("_svg"))
            grid->add (std::make_unique<SvgTile> (BinaryData::namedResourceList[i]), name);
    }

    return grid;
}

const GalleryPageRegistration scrollBars ("scroll-bars", createScrollBarPage);
const GalleryPageRegistration tabs ("tabs", createTabPage);
const GalleryPageRegistration listeningPosition ("listening-position", createListeningPositionPage);
const GalleryPageRegistration svgResources ("svg-resources", createSvgPage);
} // namespace
} // namespace corvane::gallery
