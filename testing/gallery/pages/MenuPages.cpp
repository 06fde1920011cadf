// Combo boxes, popup menu items and the menu bar.

#include "GalleryGrid.h"
#include "GalleryPage.h"

namespace corvane::gallery
{
namespace
{
// Tags the box with its style number in the component's property set under "style"; the box itself
// keeps no other record of which style it is.
std::unique_ptr<juce::ComboBox> createComboBox (int style, bool enabled, bool selected)
{
    auto box = std::make_unique<juce::ComboBox> ("combo");
    box->getProperties().set ("style", style);
    // Item IDs start at 1, so the three rates get IDs 1, 2 and 3.
    box->addItemList ({"44.1 KHZ", "48 KHZ", "96 KHZ"}, 1);
    // This text shows only when no item is selected, which here is only the "nothing selected"
    // cell.
    box->setTextWhenNothingSelected ("SELECT");

    // ID 2 is "48 KHZ". dontSendNotification keeps change listeners quiet while the page is being
    // built.
    if (selected)
        box->setSelectedId (2, juce::dontSendNotification);

    // Enabled state is set after the selection, so the disabled boxes still show "48 KHZ" rather
    // than the placeholder text.
    box->setEnabled (enabled);
    return box;
}

std::unique_ptr<juce::Component> createComboPage()
{
    auto grid = std::make_unique<GalleryGrid> (3, 200, 60);

    // Three enabled, selected boxes, one per style 0 to 2, captioned "style 0" to "style 2".
    for (int style = 0; style <= 2; ++style)
        grid->add (createComboBox (style, true, true), "style " + juce::String (style));

    grid->add (createComboBox (1, false, true), "style 1 disabled");
    grid->add (createComboBox (0, false, true), "style 0 disabled");
    grid->add (createComboBox (1, true, false), "nothing selected");
    return grid;
}

/** The items of a popup menu, painted by the look-and-feel as a menu window paints them. */
class PopupMenuItems : public juce::Component
{
public:
    // The height is eight full rows plus the 2-pixel border on each side: 8 * 26 + 4 = 212. The
    // seven items below use 7 * 26 + 13 = 195 of it.
    PopupMenuItems() { setSize (260, 8 * itemHeight + 4); }

    void paint (juce::Graphics& g) override
    {
        auto& lf = getLookAndFeel();
        lf.drawPopupMenuBackground (g, getWidth(), getHeight());

        auto area = getLocalBounds().reduced (2);
        // Each call cuts a row off the top of area and shrinks area, so the order of the calls
        // below sets the order of the rows.
        auto next = [&] (int height = itemHeight) { return area.removeFromTop (height); };
        const juce::Drawable* noIcon = nullptr;

        lf.drawPopupMenuSectionHeader (g, next(), "HEADER");
        // JUCE's argument order is separator, active, highlighted, ticked, has-sub-menu, then
        // text, shortcut text, icon and text colour. This row has only the active flag set.
        lf.drawPopupMenuItem (g, next(), false, true, false, false, false, "PLAIN ITEM", {}, noIcon, nullptr);
        lf.drawPopupMenuItem (g, next(), false, true, false, true, false, "TICKED ITEM", {}, noIcon, nullptr);
        // The separator gets half a row: 26 / 2 = 13 pixels.
        lf.drawPopupMenuItem (g, next (itemHeight / 2), true, true, false, false, false, {}, {}, noIcon, nullptr);
        lf.drawPopupMenuItem (g, next(), false, true, false, false, true, "SUB-MENU", {}, noIcon, nullptr);
        lf.drawPopupMenuItem (g, next(), false, true, false, false, false, "SHORTCUT", "Ctrl+S", noIcon, nullptr);
        lf.drawPopupMenuItem (g, next(), false, false, false, false, false, "INACTIVE", {}, noIcon, nullptr);
        // A null text colour leaves the look-and-feel to choose the colour.
        lf.drawPopupMenuItem (g, next(), false, true, true, false, false, "HIGHLIGHTED", {}, noIcon, nullptr);
    }

    static constexpr int itemHeight = 26;
};

std::unique_ptr<juce::Component> createPopupMenuPage()
{
    auto grid = std::make_unique<GalleryGrid> (1, 280, 250);
    grid->add (std::make_unique<PopupMenuItems>(), "popup menu items");
    return grid;
}

class GalleryMenuBarModel : public juce::MenuBarModel
{
public:
    // Only the names matter here. The menus are empty and selections are ignored, so opening an
    // item shows nothing.
    juce::StringArray getMenuBarNames() override { return {"File", "Edit", "View", "Help"}; }
    juce::PopupMenu getMenuForIndex (int, const juce::String&) override { return {}; }
    void menuItemSelected (int, int) override {}
};

/** A menu bar, and its items painted over, open and disabled. */
class MenuBars : public juce::Component
{
public:
    MenuBars()
    {
        // Both bars share one model object. The model is declared before them, so it is built
        // before either bar uses it.
        bar.setModel (&model);
        disabledBar.setModel (&model);
        disabledBar.setEnabled (false);
        addAndMakeVisible (bar);
        addAndMakeVisible (disabledBar);
        // 3 * 24 + 20 = 92. That fits the live bar at y 0, the painted row at y 34 and the
        // disabled bar at y 68.
        setSize (360, 3 * barHeight + 20);
    }

    ~MenuBars() override
    {
        // Detaches both bars in the destructor body, before any member is destroyed.
        bar.setModel (nullptr);
        disabledBar.setModel (nullptr);
    }

    void resized() override
    {
        bar.setBounds (0, 0, getWidth(), barHeight);
        // The bar starts at y = 2 * 24 + 20 = 68, leaving room between the two bars for the row
        // painted at y 34.
        disabledBar.setBounds (0, 2 * barHeight + 20, getWidth(), barHeight);
    }

    void paintOverChildren (juce::Graphics& g) override
    {
        // The bar's own items are drawn at rest; this row shows an item under the mouse and an open one.
        auto& lf = getLookAndFeel();
        // rowY = 34, which is 10 pixels below the top bar.
        const auto rowY = barHeight + 10;
        const auto inArea = [&] (int x, int width, const std::function<void()>& paint)
        {
            // Restores the origin and clip when each call ends, so the next call starts again from
            // the component's own coordinates.
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (x, rowY);
            g.reduceClipRegion (0, 0, width, barHeight);
            paint();
        };

        // Draws the background as if the mouse were over the bar.
        inArea (0, getWidth(), [&] { lf.drawMenuBarBackground (g, getWidth(), barHeight, true, bar); });
        // The flags are mouse-over-item, menu-open and mouse-over-bar. The "Over" item sets the
        // first; the "Open" item at x 90 sets the second.
        inArea (0, 80, [&] { lf.drawMenuBarItem (g, 80, barHeight, 0, "Over", true, false, true, bar); });
        inArea (90, 80, [&] { lf.drawMenuBarItem (g, 80, barHeight, 1, "Open", false, true, true, bar); });
    }

private:
    static constexpr int barHeight = 24;
    GalleryMenuBarModel model;
    juce::MenuBarComponent bar, disabledBar;
};

std::unique_ptr<juce::Component> createMenuBarPage()
{
    auto grid = std::make_unique<GalleryGrid> (1, 380, 120);
    grid->add (std::make_unique<MenuBars>(), "menu bar: at rest, over and open, disabled");
    return grid;
}

// Each registration pairs a page key with its factory function and is built during static
// initialisation.
const GalleryPageRegistration combos ("combo-boxes", createComboPage);
const GalleryPageRegistration popupMenu ("popup-menu", createPopupMenuPage);
const GalleryPageRegistration menuBar ("menu-bar", createMenuBarPage);
} // namespace
} // namespace corvane::gallery
