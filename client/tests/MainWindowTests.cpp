// The main window inside the real application object: its content, the EQ band commands of its
// "Navigation" menu, the theme switch and the MIXER button of its control bar, the quit request
// through the profiles panel, and a dropped profile file reaching the import.

#include "model/ValueTreeHelpers.h"
#include "testing/gui/AlertAutomation.h"
#include "testing/gui/ApplicationFixture.h"
#include "testing/gui/DeviceTreeBuilder.h"

#include "model/IDs.h"
#include "testing/MessagePump.h"
#include "windows/MainWindow.h"
#include "windows/WindowManager.h"

#include "testing/gui/AlertAutomation.h"

#include <gtest/gtest.h>

namespace
{
namespace IDs = shared::IDs;
using corvane::test::ApplicationFixture;
using corvane::test::DeviceTreeBuilder;

// Starts the real application for each test and looks up its main window by ID. Each ASSERT in
// SetUp ends the test before a null window could be used.
struct MainWindowTest : ::testing::Test
{
    void SetUp() override
    {
        fixture.initialise();
        ASSERT_NE (fixture.getApplication().getWindowManager(), nullptr);
        // dynamic_cast yields null if the window with this ID is not a MainWindow, which the next
        // assertion catches.
        window = dynamic_cast<MainWindow*> (
            fixture.getApplication().getWindowManager()->getWindowWithID (Window::IDs::MainWindow));
        ASSERT_NE (window, nullptr);
    }

    juce::ValueTree flagship()
    {
        // The whole built tree is kept in node so the test can later reach other parts of it, such
        // as the profiles section, through this same tree.
        node = DeviceTreeBuilder::build (DeviceTreeBuilder::Model::flagship);
        return node.getChildWithName (IDs::Devices).getChildWithName (IDs::Device);
    }

    ApplicationFixture fixture;
    MainWindow* window = nullptr;
    juce::ValueTree node;
};

TEST_F (MainWindowTest, HoldsTheMainComponentAndItsEqBandCommands)
{
    EXPECT_EQ (window->getContentComponent(), &window->getMainComponent());
    EXPECT_EQ (window->getMainComponent().getBounds(), window->getContentComponent()->getBounds());

    // The lowercase "navigation" must also yield both items, so the menu name is matched without
    // regard to case.
    for (const juce::String name : {"Navigation", "navigation", "File", "Window", "Help"})
    {
        SCOPED_TRACE (name);
        juce::PopupMenu menu;
        window->getMenuBarItems (name, menu);
        juce::StringArray items;

        // Each item is recorded as its ID and text, so both are compared in one check.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            items.add (juce::String (it.getItem().itemID) + " " + it.getItem().text);

        if (name.equalsIgnoreCase ("Navigation"))
            EXPECT_EQ (items, (juce::StringArray{"5 Next EQ band", "6 Previous EQ band"}));
        else
            EXPECT_TRUE (items.isEmpty());
    }
}

TEST_F (MainWindowTest, TheThemeButtonSwitchesTheWholeClient)
{
    auto& manager = *fixture.getApplication().getWindowManager();
    auto& bar = window->getMainComponent().getControlBar();
    const auto before = manager.getLookAndFeel().getThemeId();

    for (int i = 0; i < 2; ++i)
    {
        bar.getThemeButton().onClick();
        const auto now = manager.getLookAndFeel().getThemeId();
        // Each click must flip the theme. With a dark start, i = 0 makes the right side false, so
        // the theme must now be light; i = 1 makes it true, so the theme must be dark again.
        EXPECT_NE (now == VEX::ThemeId::light, (i == 0) == (before == VEX::ThemeId::light));
        // The logo follows the look-and-feel's label text colour after each switch.
        EXPECT_EQ (bar.getLogoColour(), manager.getLookAndFeel().findColour (juce::Label::textColourId));
    }

    EXPECT_EQ (manager.getLookAndFeel().getThemeId(), before);
}

TEST_F (MainWindowTest, DeviceUpdatesReachTheContentAndAQuitAsksTheProfilesPanel)
{
    fixture.getApplication().deviceUpdate (flagship());
    auto& mixer = window->getMainComponent().getControlBar().getMixerButton();
    // The flagship model makes the MIXER button visible.
    EXPECT_TRUE (mixer.isVisible());

    // MIXER invokes the application's command 2, "Show Mixer Window".
    struct CommandRecorder : juce::ApplicationCommandTarget
    {
        juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
        void getAllCommands (juce::Array<juce::CommandID>& ids) override { ids.add (2); }
        void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override
        {
            info = juce::ApplicationCommandInfo (id);
            info.shortName = "Show Mixer Window";
        }
        bool perform (const InvocationInfo& info) override
        {
            performed.add (info.commandID);
            return true;
        }
        juce::Array<int> performed;
    } recorder;

    auto* commands = fixture.getApplication().getCommandManager();
    commands->registerAllCommandsForTarget (&recorder);
    // Making the recorder the first target routes the invocation to it and not to the
    // application's own handler.
    commands->setFirstCommandTarget (&recorder);
    mixer.onClick();
    // Messages are pumped until the one invocation has been recorded.
    EXPECT_TRUE (corvane::test::pumpUntil ([&] { return recorder.performed.size() == 1; }));
    EXPECT_EQ (recorder.performed, juce::Array<int> (2));
    // The recorder is a local, so it stops being the first target before it goes out of scope.
    commands->setFirstCommandTarget (nullptr);

    // A profile file dropped now reaches the import with the shown device, which refuses this one.
    const auto file = fixture.getHome().getChildFile ("Studio.KVT");
    ASSERT_TRUE (file.replaceWithText ("x"));
    window->getMainComponent().filesDropped ({file.getFullPathName()}, 1, 1);
    EXPECT_TRUE (fixture.logLines().contains ("Profile import: not a valid profile file: " + file.getFullPathName()));
    auto* alert = corvane::test::AlertAutomation::waitForAlert();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "INVALID PROFILE DATA");
    corvane::test::AlertAutomation::pressButton ("OKAY");
    ASSERT_TRUE (corvane::test::AlertAutomation::waitUntilClosed());

    // With unsaved profile edits the quit asks first, through the profiles panel.
    auto profiles = node.getChildWithName (IDs::Devices)
                        .getChildWithName (IDs::Device)
                        .getChildWithName (IDs::State)
                        .getChildWithName (IDs::Profiles);
    // The unsaved-changes param lives in the same tree given to the application, so the quit
    // request sees the edit.
    shared::ValueTreeHelpers::getChildOfTypeAndProperty (profiles, IDs::param, IDs::name, IDs::unsavedChanges)
        .setProperty (IDs::value, 1, nullptr);
    fixture.getApplication().systemRequestedQuit();
    auto* dialog = corvane::test::AlertAutomation::waitForAlert();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "PROFILE SETTINGS");
    // While the dialog is open the application has not quit; only the button press lets it finish.
    EXPECT_FALSE (ApplicationFixture::hasQuit());
    ASSERT_TRUE (corvane::test::AlertAutomation::pressButton ("QUIT WITHOUT SAVING"));
    EXPECT_TRUE (corvane::test::pumpUntil (ApplicationFixture::hasQuit));
}
} // namespace
