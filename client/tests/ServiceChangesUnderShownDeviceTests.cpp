// The application follows what the service adds, replaces and removes under the shown device
// after publishing it, through its link's change records: the renderer page and the meter bridge
// take the renderer's targets, formats and address as the service publishes them, a control
// takes a replaced value model, and a device the service empties goes. None of this rebinds the
// client, empties an UNDO history or moves the SYSTEM panel off its page.

#include "testing/MessagePump.h"
#include "testing/gui/ApplicationFixture.h"
#include "testing/gui/InputDriver.h"
#include "testing/gui/MenuAutomation.h"
#include "testing/gui/MirroredDevice.h"
#include "testing/gui/OffscreenRenderer.h"
#include "testing/gui/PixelProbe.h"
#include "testing/gui/RendererAtService.h"
#include "testing/gui/TestArtefacts.h"
#include "testing/gui/WidgetTestSupport.h"

#include "app/VexUndoManager.h"
#include "main/MainComponent.h"
#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"
#include "values/ValueModelHelpers.h"
#include "windows/MainWindow.h"
#include "windows/WindowIDs.h"

#include <gtest/gtest.h>

namespace
{
namespace IDs = shared::IDs;
using corvane::test::ApplicationFixture;
using corvane::test::DeviceTreeBuilder;
using corvane::test::MirroredDevice;
using corvane::test::RendererAtService;

constexpr int dolby = 0, noRenderer = 1;

/** The application showing a flagship that its service publishes through a link, with the
    SYSTEM panel open at the RENDERER page and an edit of output 0 in its UNDO history. */
struct RendererPageAtService
{
    explicit RendererPageAtService (int type, const juce::StringArray& servers = {})
        : renderer (flagship, type)
    {
        renderer.setServers (servers);
        fixture.initialise();
        auto& app = fixture.getApplication();
        flagship.publishTo (app.getDeviceClient().getConnectedNodes());
        window = dynamic_cast<MainWindow*> (fixture.getWindowManager()->getWindowWithID (Window::IDs::MainWindow));

        if (window == nullptr || app.getDeviceTree() != flagship.getMirroredDevice())
            return;

        main().getControlBar().getSystemButton().triggerClick();

        if (!corvane::test::pumpUntil ([this] { return main().getSystemPanel() != nullptr; }))
            return;

        auto& panel = *main().getSystemPanel();
        panel.setCurrentTabIndex (panel.getTabNames().indexOf ("RENDERER"));
        edited = editFirstOutput();
        updates = countDeviceUpdates();
    }

    bool isReady() const { return edited && page() != nullptr; }

    MainComponent& main() const { return window->getMainComponent(); }

    RendererTabComponent* page() const
    {
        auto* panel = window != nullptr ? main().getSystemPanel() : nullptr;
        return panel != nullptr ? panel->getRendererTab() : nullptr;
    }

    MeterBridge& bridge() const { return main().getContentPanel().getMeterBridge(); }

    /** The user picks an entry of a combo by its text. */
    static bool pick (juce::ComboBox& combo, const juce::String& text) { return corvane::test::pickItem (combo, text); }

    static juce::StringArray itemsOf (const juce::ComboBox* combo)
    {
        juce::StringArray items;

        for (int i = 0; combo != nullptr && i < combo->getNumItems(); ++i)
            items.add (combo->getItemText (i));

        return items;
    }

    int countDeviceUpdates() const
    {
        int count = 0;

        for (const auto& line : fixture.logLines())
            count += line.startsWith ("XSV running: ") ? 1 : 0;

        return count;
    }

    /** Edits output 0 through its UNDO history, as an EQ edit does. */
    bool editFirstOutput()
    {
        auto* history = VexUndoManager::getOutputUndoManager (0);

        if (history == nullptr)
            return false;

        history->beginNewTransaction();
        auto output = flagship.getMirroredDevice().getChildWithName (IDs::State).getChildWithName (IDs::Outputs);
        output.getChild (0).setProperty ("edited", true, history);
        return history->canUndo();
    }

    /** What none of the service's changes under the shown device may undo: the binding to the
        device, the UNDO history and the SYSTEM panel's page. */
    void expectTheClientKept() const
    {
        EXPECT_EQ (countDeviceUpdates(), updates) << "the client was rebound";
        auto* history = VexUndoManager::getOutputUndoManager (0);
        ASSERT_NE (history, nullptr);
        EXPECT_TRUE (history->canUndo());
        ASSERT_NE (main().getSystemPanel(), nullptr);
        EXPECT_EQ (main().getSystemPanel()->getCurrentTabName(), "RENDERER");
    }

    ApplicationFixture fixture;
    MirroredDevice flagship{DeviceTreeBuilder::Model::flagship};
    RendererAtService renderer;
    MainWindow* window = nullptr;
    bool edited = false;
    int updates = 0;
};
} // namespace

TEST (ServiceChangesUnderShownDevice, AChosenTargetIsTheOneTheServiceConnectsTo)
{
    // The page was bound with {NONE, MANUAL ADDRESS}; a server found since replaces the list.
    RendererPageAtService at (dolby);
    ASSERT_TRUE (at.isReady());
    ASSERT_EQ (RendererPageAtService::itemsOf (at.page()->targetCombo.get()),
               juce::StringArray ({"NONE", "MANUAL ADDRESS"}));

    at.renderer.setServers ({"STUDIO B"});
    at.flagship.deliver();
    auto* combo = at.page()->targetCombo.get();
    ASSERT_NE (combo, nullptr);
    EXPECT_EQ (RendererPageAtService::itemsOf (combo), juce::StringArray ({"NONE", "STUDIO B", "MANUAL ADDRESS"}));

    // Bound controls, the update, then the user's action: the entry chosen is the one written.
    ASSERT_TRUE (RendererPageAtService::pick (*combo, "MANUAL ADDRESS"));
    at.flagship.deliver();
    EXPECT_EQ (at.renderer.getConnectedTarget(), "") << "the service connected to a target the user did not choose";

    at.renderer.setServers ({"STUDIO A", "STUDIO B"});
    at.flagship.deliver();
    combo = at.page()->targetCombo.get();
    ASSERT_NE (combo, nullptr);
    EXPECT_EQ (combo->getText(), "MANUAL ADDRESS") << "the choice stays while it is listed";
    ASSERT_TRUE (RendererPageAtService::pick (*combo, "STUDIO B"));
    at.flagship.deliver();
    EXPECT_EQ (at.renderer.getConnectedTarget(), "STUDIO B");
    at.expectTheClientKept();
}

TEST (ServiceChangesUnderShownDevice, TheTargetListComesWithTheTypeChosen)
{
    RendererPageAtService at (noRenderer, {"STUDIO A"});
    ASSERT_TRUE (at.isReady());
    EXPECT_EQ (at.page()->targetCombo, nullptr);

    ASSERT_TRUE (RendererPageAtService::pick (at.page()->typeCombo, "DOLBY ATMOS RENDERER"));
    at.flagship.deliver();
    ASSERT_NE (at.page()->targetCombo, nullptr);
    EXPECT_TRUE (at.page()->targetCombo->isEnabled());
    EXPECT_EQ (RendererPageAtService::itemsOf (at.page()->targetCombo.get()),
               juce::StringArray ({"NONE", "STUDIO A", "MANUAL ADDRESS"}));
    ASSERT_TRUE (RendererPageAtService::pick (*at.page()->targetCombo, "STUDIO A"));
    at.flagship.deliver();
    EXPECT_EQ (at.renderer.getConnectedTarget(), "STUDIO A");

    // Back to none: the row stays, empty and disabled, until the page is bound again.
    ASSERT_TRUE (RendererPageAtService::pick (at.page()->typeCombo, "NONE"));
    at.flagship.deliver();
    ASSERT_NE (at.page()->targetCombo, nullptr);
    EXPECT_FALSE (at.page()->targetCombo->isEnabled());
    EXPECT_EQ (at.page()->targetCombo->getNumItems(), 0);
    at.expectTheClientKept();
}

TEST (ServiceChangesUnderShownDevice, AConnectionShowsItsFormatOnTheMeterBridgeAndThePage)
{
    RendererPageAtService at (dolby, {"STUDIO A"});
    ASSERT_TRUE (at.isReady());
    EXPECT_EQ (at.page()->connectionState.getText(), "UNAVAILABLE");
    EXPECT_FALSE (at.bridge().getStatusLabel().isVisible());

    const struct
    {
        const char* name;
        juce::StringArray formats;
        const char* state;
        const char* shown;
    } steps[] = {
        {"connected", {"7.1.4", "5.1"}, "CONNECTED", "7.1.4"},
        {"the formats replaced", {"9.1.6", "7.1.4"}, "CONNECTED", "9.1.6"},
        {"disconnected", {}, "UNAVAILABLE", nullptr},
        {"connected again", {"5.1"}, "CONNECTED", "5.1"},
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        at.renderer.setFormats (step.formats);
        at.flagship.deliver();
        EXPECT_EQ (at.page()->connectionState.getText(), step.state);
        EXPECT_EQ (at.bridge().getStatusLabel().isVisible(), step.shown != nullptr);
        auto* format = at.bridge().getFormatLabel();

        if (step.shown == nullptr)
        {
            EXPECT_TRUE (format == nullptr || !format->isVisible());
            continue;
        }

        ASSERT_NE (format, nullptr);
        EXPECT_TRUE (format->isVisible());
        EXPECT_EQ (format->getText(), step.shown);
    }

    at.expectTheClientKept();
}

TEST (ServiceChangesUnderShownDevice, TheManualAddressBringsItsFieldAndTheTypedAddressIsConnected)
{
    RendererPageAtService at (dolby, {"STUDIO A"});
    ASSERT_TRUE (at.isReady());
    EXPECT_EQ (at.page()->customAddressEditor, nullptr);

    ASSERT_TRUE (RendererPageAtService::pick (*at.page()->targetCombo, "MANUAL ADDRESS"));
    at.flagship.deliver();
    ASSERT_NE (at.page()->customAddressEditor, nullptr) << "the CUSTOM ADDRESS field never appeared";
    EXPECT_TRUE (at.page()->customAddressEditor->isVisible());
    EXPECT_GT (at.page()->customAddressLabel->getY(), at.page()->targetLabel->getY());

    auto& editor = *at.page()->customAddressEditor;
    editor.setText ("10.0.0.7", true);
    ASSERT_TRUE (corvane::test::pumpPosted()); // the editor's change message
    at.flagship.deliver();
    EXPECT_EQ (at.renderer.getConnectedTarget(), "10.0.0.7");

    // Another target takes the field away; the manual address brings it back, on the same model.
    ASSERT_TRUE (RendererPageAtService::pick (*at.page()->targetCombo, "STUDIO A"));
    at.flagship.deliver();
    EXPECT_EQ (at.page()->customAddressEditor, nullptr);
    EXPECT_EQ (at.renderer.getConnectedTarget(), "STUDIO A");
    ASSERT_TRUE (RendererPageAtService::pick (*at.page()->targetCombo, "MANUAL ADDRESS"));
    at.flagship.deliver();
    ASSERT_NE (at.page()->customAddressEditor, nullptr);
    at.page()->customAddressEditor->setText ("10.0.0.8", true);
    ASSERT_TRUE (corvane::test::pumpPosted());
    at.flagship.deliver();
    EXPECT_EQ (at.renderer.getConnectedTarget(), "10.0.0.8");

    // Connected there: the page with every row, and the bridge with the format, in each theme.
    at.renderer.setFormats ({"7.1.4", "5.1"});
    at.flagship.deliver();
    EXPECT_EQ (at.page()->connectionState.getText(), "CONNECTED");

    for (const auto theme : {VEX::ThemeId::dark, VEX::ThemeId::light})
    {
        at.fixture.getWindowManager()->setTheme (theme);
        const juce::String suffix = theme == VEX::ThemeId::dark ? "dark" : "light";
        const auto picture = corvane::test::OffscreenRenderer::render (*at.page());
        EXPECT_TRUE (corvane::test::TestArtefacts::writePng (picture, "renderer-page-followed-" + suffix));

        // The typed address is drawn in the theme's text colour (inside the field's outline), also
        // after the theme changed under it.
        const auto& address = *at.page()->customAddressEditor;
        const auto textColour = address.getLookAndFeel().findColour (juce::TextEditor::textColourId);
        EXPECT_EQ (address.getText(), "10.0.0.8");
        EXPECT_GT (corvane::test::PixelProbe (picture).count (address.getBounds().reduced (3), textColour, 60), 5)
            << suffix;
        EXPECT_TRUE (corvane::test::TestArtefacts::writePng (corvane::test::OffscreenRenderer::render (at.bridge()),
                                                             "meter-bridge-format-followed-" + suffix));
    }

    at.fixture.getWindowManager()->setTheme (VEX::ThemeId::dark);
    at.expectTheClientKept();
}

TEST (ServiceChangesUnderShownDevice, AControlTakesTheValueModelTheServiceReplaces)
{
    // Only the model goes and comes: its param stays, so the control must follow the model.
    RendererPageAtService at (dolby);
    ASSERT_TRUE (at.isReady());
    auto& type = at.page()->typeCombo;
    ASSERT_EQ (RendererPageAtService::itemsOf (&type), juce::StringArray ({"DOLBY ATMOS RENDERER", "NONE"}));

    auto& models = at.flagship.getServiceModels();
    models.removeValueModel (RendererAtService::typeValueModelId);
    models.createValueModel (shared::ValueModelHelpers::buildLookupVmDescription (
        {"DOLBY ATMOS RENDERER", "NONE", "STUDIO RENDERER"}, RendererAtService::typeValueModelId));
    at.flagship.deliver();
    EXPECT_EQ (RendererPageAtService::itemsOf (&type),
               juce::StringArray ({"DOLBY ATMOS RENDERER", "NONE", "STUDIO RENDERER"}));
    EXPECT_EQ (type.getText(), "DOLBY ATMOS RENDERER");

    // Removed, it leaves the control with nothing to choose; the user's pick then writes nothing.
    models.removeValueModel (RendererAtService::typeValueModelId);
    at.flagship.deliver();
    EXPECT_EQ (type.getNumItems(), 0);
    at.expectTheClientKept();
}

TEST (ServiceChangesUnderShownDevice, AnOpenMenuClosesWhenTheServiceReplacesItsListAndAnEarlierChoiceIsNotWritten)
{
    using corvane::test::MenuAutomation;
    RendererPageAtService at (dolby);
    ASSERT_TRUE (at.isReady());
    ASSERT_TRUE (at.window->isOnDesktop());
    auto& type = at.page()->typeCombo;
    const auto serviceType =
        shared::ValueTreeHelpers::findParam (at.flagship.getServiceSection (IDs::Renderers), IDs::activeRenderer);
    ASSERT_EQ ((int) serviceType[IDs::value], dolby);

    // The SYSTEM panel has come to rest where the user clicks.
    ASSERT_TRUE (corvane::test::pumpUntil ([&] { return !at.main().isAnimating(); }));
    ASSERT_TRUE (type.isShowing());
    corvane::test::InputDriver input (*at.window);
    const auto openMenu = [&]
    {
        input.click (type);
        return corvane::test::pumpUntil ([] { return MenuAutomation::getOpenMenu() != nullptr; });
    };
    const auto menuGone = []
    {
        return corvane::test::pumpUntil ([] { return MenuAutomation::getOpenMenu() == nullptr; }) &&
               corvane::test::pumpPosted();
    };
    const auto replaceTypes = [&] (const juce::StringArray& names)
    {
        auto& models = at.flagship.getServiceModels();
        models.removeValueModel (RendererAtService::typeValueModelId);
        models.createValueModel (
            shared::ValueModelHelpers::buildLookupVmDescription (names, RendererAtService::typeValueModelId));
        at.flagship.deliver();
    };

    // The list changes under the open menu, whose NONE would now stand for the service's STUDIO
    // RENDERER: the menu closes.
    ASSERT_TRUE (openMenu());
    EXPECT_EQ (MenuAutomation::getItemTexts(), juce::StringArray ({"DOLBY ATMOS RENDERER", "NONE"}));
    replaceTypes ({"DOLBY ATMOS RENDERER", "STUDIO RENDERER", "NONE"});
    EXPECT_TRUE (menuGone()) << "the menu of the replaced list stayed open";
    at.flagship.deliver();
    EXPECT_EQ ((int) serviceType[IDs::value], dolby);

    // NONE chosen, and the list replaced before the choice is taken: the choice is not written,
    // for its entry stands for another one now.
    ASSERT_TRUE (openMenu());
    EXPECT_EQ (MenuAutomation::getItemTexts(), juce::StringArray ({"DOLBY ATMOS RENDERER", "STUDIO RENDERER", "NONE"}));
    ASSERT_TRUE (MenuAutomation::chooseItem ("NONE"));
    replaceTypes ({"DOLBY ATMOS RENDERER", "NONE", "STUDIO RENDERER"});
    ASSERT_TRUE (menuGone());
    at.flagship.deliver();
    EXPECT_EQ ((int) serviceType[IDs::value], dolby) << "a choice from the replaced list reached the service";
    EXPECT_EQ (type.getText(), "DOLBY ATMOS RENDERER");

    // A choice from the list shown is written.
    ASSERT_TRUE (openMenu());
    EXPECT_EQ (MenuAutomation::getItemTexts(), juce::StringArray ({"DOLBY ATMOS RENDERER", "NONE", "STUDIO RENDERER"}));
    ASSERT_TRUE (MenuAutomation::chooseItem ("NONE"));
    ASSERT_TRUE (menuGone());
    at.flagship.deliver();
    EXPECT_EQ ((int) serviceType[IDs::value], noRenderer);
    at.expectTheClientKept();
}

TEST (ServiceChangesUnderShownDevice, ADeviceTheServiceEmptiesIsShownAsGone)
{
    ApplicationFixture fixture;
    fixture.initialise();
    auto& app = fixture.getApplication();
    MirroredDevice flagship{DeviceTreeBuilder::Model::flagship};
    flagship.publishTo (app.getDeviceClient().getConnectedNodes());
    auto* window = dynamic_cast<MainWindow*> (fixture.getWindowManager()->getWindowWithID (Window::IDs::MainWindow));
    ASSERT_NE (window, nullptr);
    ASSERT_EQ (app.getDeviceTree(), flagship.getMirroredDevice());
    auto& content = window->getMainComponent().getContentPanel();
    ASSERT_GT (content.getMeterBridge().getNumMeters(), 0);

    // The service takes every child away, one after the other.
    auto device = flagship.getServiceDevice();
    const auto children = device.createCopy();

    while (device.getNumChildren() > 0)
    {
        device.removeChild (0, nullptr);
        flagship.deliver();
        EXPECT_EQ (app.getDeviceTree().isValid(), device.getNumChildren() > 0);
    }

    EXPECT_FALSE (app.getDeviceTree().isValid());
    EXPECT_EQ (content.getMeterBridge().getNumMeters(), 0) << "meters of a device that has gone";
    EXPECT_EQ (content.getRoomPanel().getOutputButtons().size(), 0u) << "controls of a device that has gone";

    // The service publishes the device anew: it is shown again.
    auto devices = device.getParent();
    devices.removeChild (device, nullptr);
    devices.appendChild (children, nullptr);
    flagship.deliver();
    EXPECT_EQ (app.getDeviceTree(), flagship.getMirroredDevice());
    EXPECT_GT (content.getMeterBridge().getNumMeters(), 0);
    EXPECT_EQ (content.getRoomPanel().getOutputButtons().size(), 16u);
}
