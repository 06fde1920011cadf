// The profiles panel: four fixed and six scrolled tiles with their badges, SoundID markers, the
// active tile with its save button, an invalid tile and a hovered one; the tile's menu; the
// switch, naming, create and quit dialogs as the panel's alert service lays them out.

#include "GalleryGrid.h"
#include "GalleryPage.h"
#include "model/IDs.h"
#include "speakerprofiles/ProfilesPanel.h"
#include "testing/gui/OffscreenRenderer.h"
#include "testing/gui/ProfilesTree.h"
#include "testing/gui/WidgetTestSupport.h"
#include "windows/AlertWindowManager.h"

namespace corvane::gallery
{
namespace
{
namespace IDs = shared::IDs;

/** The panel on a device with ten profiles, the first active with unsaved edits. */
class ProfilesPanelSample : public juce::Component
{
public:
    ProfilesPanelSample()
    {
        tree.param (IDs::unsavedChanges).setProperty (IDs::value, 1, nullptr);
        addAndMakeVisible (panel);
        panel.setModel (tree.profiles, {}, tree.service, {});
        setSize (300, 470);
    }

    /** The main window's background, which the panel stands on there. */
    void paint (juce::Graphics& g) override { g.fillAll (findColour (juce::ResizableWindow::backgroundColourId)); }

    void resized() override
    {
        panel.setBounds (getLocalBounds());

        if (auto* hovered = panel.getTileWithKey (3))
            hovered->mouseEnter (test::makeMouseEvent (*hovered, {5, 5}));
    }

private:
    test::ProfilesTree tree{{{0, "ROOM A", 0},
                             {1, "NEARFIELD", 1, 1, 1},
                             {2, "MIX ROOM", 2},
                             {3, "FAR FIELD", 3},
                             {4, "BROKEN", 4, 0},
                             {5, "LIVE", 5},
                             {6, "STUDIO B", 6, 1, 1},
                             {7, "MASTERING", 7},
                             {8, "BROADCAST", 8},
                             {9, "ATMOS 714", 9},
                             {10, "", 10, 0}}};
    juce::ValueTree uiState{"MainWindow"};
    ProfilesPanel panel{uiState};
};

/** The tile's menu after a ctrl right-click while the list is full, painted as its window paints
    it. */
class TileMenuSample : public juce::Component
{
public:
    TileMenuSample() { setSize (200, 5 * itemHeight + 4); }

    void paint (juce::Graphics& g) override
    {
        auto& lf = getLookAndFeel();
        lf.drawPopupMenuBackground (g, getWidth(), getHeight());
        auto area = getLocalBounds().reduced (2);
        const juce::Drawable* noIcon = nullptr;
        const std::pair<const char*, bool> items[] = {
            {"Rename", true}, {"Delete", true}, {"Duplicate", false}, {"Export", true}, {"Read data", true}};

        for (const auto& [text, enabled] : items)
            lf.drawPopupMenuItem (g, area.removeFromTop (itemHeight), false, enabled, juce::String (text) == "Export",
                                  false, false, text, {}, noIcon, nullptr);
    }

    static constexpr int itemHeight = 26;
};

/** One of the panel's dialogs as its alert service lays it out, drawn while it is modal. */
std::unique_ptr<juce::Component> dialog (const juce::String& title, const juce::String& message,
                                         const std::vector<VexaAlertWindow::ButtonDetails>& buttons,
                                         const juce::String& editorText = {})
{
    AlertWindowManager alerts;
    alerts.allocateNewAlertWindow (title, message, buttons, nullptr, editorText, nullptr);
    auto* alert = alerts.getCurrentAlert();
    alert->enterModalState (false);
    auto image = test::OffscreenRenderer::render (*alert);
    alert->exitModalState (0);

    auto picture = std::make_unique<juce::ImageComponent> (title);
    picture->setImage (image, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
    return picture;
}

std::unique_ptr<juce::Component> createProfilesPage()
{
    auto grid = std::make_unique<GalleryGrid> (3, 560, 500);
    grid->add (std::make_unique<ProfilesPanelSample>(), "panel: ROOM A active and edited, FAR FIELD hovered");
    grid->add (std::make_unique<TileMenuSample>(), "tile menu (ctrl right-click, list full)");
    grid->add (dialog ("'ROOM A' currently has some unsaved changes",
                       "Would you like to save the current changes made to 'ROOM A' before switching to 'LIVE' ?",
                       {{"SAVE", true}, {"SAVE TO A NEW PROFILE", true}, {"DON'T SAVE", true}, {"CANCEL", true}}),
               "switch");
    grid->add (dialog ("SAVE NEW PROFILE", {}, {{"SAVE PROFILE", true}, {"CANCEL", true}}, "NEW PROFILE"), "naming");
    grid->add (dialog ("'ROOM A' currently has some unsaved changes",
                       "Would you like to save the current changes made to 'ROOM A' before creating 'NEW PROFILE'?",
                       {{"SAVE", true}, {"DON'T SAVE", true}, {"CANCEL", true}}),
               "create");
    grid->add (dialog ("PROFILE SETTINGS",
                       "It appears you have made changes to your current Profile. Before closing the VEXA App would "
                       "you like to save your changes to the exisiting profile or would you like to create a new "
                       "profile?",
                       {{"SAVE CHANGES", true},
                        {"SAVE TO A NEW PROFILE", false},
                        {"QUIT WITHOUT SAVING", true},
                        {"CANCEL", true}}),
               "quit (list full)");
    return grid;
}

const GalleryPageRegistration profiles ("profiles", createProfilesPage);
} // namespace
} // namespace corvane::gallery
