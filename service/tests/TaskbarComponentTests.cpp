#include "UI/DisplayAvailability.h"
#include "UI/TaskbarComponent.h"

#include "testing/MessagePump.h"
#include "testing/XErrorTolerance.h"

#include <gtest/gtest.h>

namespace
{
struct NamedEntry : MenuItem
{
    explicit NamedEntry (juce::String textToUse)
        : text (std::move (textToUse))
    {
    }
    void addToMenu (juce::PopupMenu& menu) override
    {
        menu.addItem (text, [] {});
    }
    juce::String text;
};

/** The menu's items as text, "-" for a separator. */
juce::String describe (const juce::PopupMenu& menu)
{
    juce::StringArray items;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.add (it.getItem().isSeparator ? "-" : it.getItem().text);

    return items.joinIntoString (",");
}

/** The default look-and-feel while it lives, counting the popup menu windows it prepares. A
    menu of a process that is not in front closes itself some 10 ms after it opens, which a busy
    machine can let pass before a test looks at the desktop, so tests count openings instead. */
struct MenuCountingLookAndFeel : juce::LookAndFeel_V4
{
    MenuCountingLookAndFeel() { juce::LookAndFeel::setDefaultLookAndFeel (this); }
    ~MenuCountingLookAndFeel() override { juce::LookAndFeel::setDefaultLookAndFeel (&previous); }

    void preparePopupMenuWindow (juce::Component& window) override
    {
        ++menusOpened;
        LookAndFeel_V4::preparePopupMenuWindow (window);
    }

    juce::LookAndFeel& previous = juce::LookAndFeel::getDefaultLookAndFeel();
    int menusOpened = 0;
};
} // namespace

TEST (TaskbarComponent, TheMenuIsOpenTheEntriesASeparatorAndQuit)
{
    NamedEntry first ("Stream Deck"), second ("Export");
    int opened = 0, quits = 0;

    EXPECT_EQ (describe (TaskbarComponent::buildMenu ({}, {}, {})), "Open,-,Quit");

    const auto menu = TaskbarComponent::buildMenu (
        {&first, &second}, [&] { ++opened; }, [&] { ++quits; });
    EXPECT_EQ (describe (menu), "Open,Stream Deck,Export,-,Quit");

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().action)
            it.getItem().action();

    EXPECT_EQ (opened, 1);
    EXPECT_EQ (quits, 1);

    // Without an instance, registered entries are dropped.
    std::vector<std::unique_ptr<MenuItem>> entries;
    entries.push_back (std::make_unique<NamedEntry> ("Dropped"));
    TaskbarComponent::registerTaskbarMenuItems (entries);
    EXPECT_EQ (TaskbarComponent::getInstanceWithoutCreating(), nullptr);
}

TEST (TaskbarComponent, IconsAndTheClientBundle)
{
    const auto dark = TaskbarComponent::iconFor (true), light = TaskbarComponent::iconFor (false);
    ASSERT_TRUE (dark.isValid() && light.isValid());
    EXPECT_EQ (dark.getWidth(), 32);
    EXPECT_EQ (light.getHeight(), 32);

    // The strokes are light on a dark bar and dark on a light bar.
    auto brightestAlphaPixel = [] (const juce::Image& image)
    {
        juce::Colour found;

        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                if (image.getPixelAt (x, y).getAlpha() > found.getAlpha())
                    found = image.getPixelAt (x, y);

        return found;
    };
    EXPECT_GT (brightestAlphaPixel (dark).getPerceivedBrightness(), 0.8f);
    EXPECT_LT (brightestAlphaPixel (light).getPerceivedBrightness(), 0.2f);

    EXPECT_EQ (TaskbarComponent::findClientBundle (
                   juce::File ("/opt/VEXA Control.app/Contents/CorvaneDeviceManager.app/CorvaneDeviceManager")),
               juce::File ("/opt/VEXA Control.app"));
    EXPECT_EQ (
        TaskbarComponent::findClientBundle (juce::File ("/opt/apps/CorvaneDeviceManager.app/CorvaneDeviceManager")),
        juce::File ("/opt/apps/VEXA Control.app"));
}

TEST (TaskbarMenu, OpensThoughTheServiceNeverComesToTheFront)
{
    if (!DisplayAvailability::hasDisplay())
        GTEST_SKIP() << "needs a display";

    corvane::test::tolerateXErrors();

    // Nothing here ever takes the focus, and asking to come to the front does nothing on Linux.
    if (juce::Process::isForegroundProcess())
        GTEST_SKIP() << "this process is already in front";

    MenuCountingLookAndFeel lookAndFeel;
    auto* taskbar = TaskbarComponent::getInstance();
    auto mouse = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    taskbar->mouseDown (
        juce::MouseEvent (mouse, {}, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, taskbar, taskbar, now, {}, now, 1, false));

    // After the last of its waits for the front the menu opens all the same.
    EXPECT_TRUE (corvane::test::pumpUntil ([&] { return lookAndFeel.menusOpened == 1; }));
    EXPECT_FALSE (juce::Process::isForegroundProcess());

    juce::PopupMenu::dismissAllActiveMenus();
    corvane::test::pumpPosted (2);
    TaskbarComponent::deleteInstance();
}
