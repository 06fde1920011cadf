#pragma once

#include "testing/gui/ApplicationFixture.h"

#include "main/MainComponent.h"
#include "testing/MessagePump.h"
#include "testing/gui/InputDriver.h"
#include "testing/gui/OffscreenRenderer.h"
#include "testing/gui/TestArtefacts.h"
#include "testing/service/DeviceScenario.h"
#include "windows/MainWindow.h"
#include "windows/WindowDisplays.h"
#include "windows/WindowManager.h"

#include <memory>

namespace corvane::test
{
/** A simulated flagship at the test host, and the client's real application in this process,
    connected by itself to the host's service through zeroconf on loopback and showing the
    flagship in its main window; user input goes through the window's peer. */
class ApplicationScenario : public DeviceScenario
{
protected:
    inline static const juce::String location{"1100000"};

    void SetUp() override
    {
        DeviceScenario::SetUp();

        if (IsSkipped() || HasFatalFailure())
            return;

        plugAndWait ({"plug flagship e 114 " + location});
        fixture = std::make_unique<ApplicationFixture>();
        fixture->initialise();
        window = dynamic_cast<MainWindow*> (manager().getWindowWithID (Window::IDs::MainWindow));
        ASSERT_NE (window, nullptr);
        ASSERT_TRUE (
            pumpUntil ([this] { return content().getRoomPanel().getOutputButtons().size() == 16u; }, generousWaitMs))
            << fixture->logLines().joinIntoString ("\n");
        input = std::make_unique<InputDriver> (*window);
    }

    void TearDown() override
    {
        input.reset();
        fixture.reset();
        DeviceScenario::TearDown();
    }

    WindowManager& manager() { return *fixture->getApplication().getWindowManager(); }
    ContentPanel& content() { return window->getMainComponent().getContentPanel(); }

    /** Sets a theme in the whole client. */
    void setTheme (VEX::ThemeId theme) { manager().setTheme (theme); }

    static juce::String themeName (VEX::ThemeId theme) { return theme == VEX::ThemeId::dark ? "dark" : "light"; }

    /** Keeps a picture of a window once the main window's panels have stopped moving. */
    void keepPicture (juce::Component& component, const juce::String& name)
    {
        ASSERT_TRUE (pumpUntil ([this] { return !content().isAnimating(); }, generousWaitMs));
        TestArtefacts::writePng (OffscreenRenderer::render (component), name);
    }

    WindowDisplays::ScopedLayout layout{WindowDisplays::ScopedLayout::makeDisplay ({0, 0, 1920, 1080}, 1.0, true)};
    std::unique_ptr<ApplicationFixture> fixture;
    MainWindow* window = nullptr;
    std::unique_ptr<InputDriver> input;
};
} // namespace corvane::test
