#pragma once

#include "testing/gui/ApplicationFixture.h"

#include "main/MainComponent.h"
#include "model/IDs.h"
#include "testing/MessagePump.h"
#include "testing/XErrorTolerance.h"
#include "testing/gui/FixedDisplays.h"
#include "testing/gui/InputDriver.h"
#include "testing/gui/OffscreenRenderer.h"
#include "testing/gui/StablePicture.h"
#include "testing/gui/TestArtefacts.h"
#include "testing/service/DeviceScenario.h"
#include "testing/service/HostMarkerSender.h"
#include "windows/MainWindow.h"
#include "windows/WindowManager.h"

#include <memory>

namespace corvane::test
{
/** A simulated flagship at the test host, and the client's real application in this process,
    connected by itself to the host's service through zeroconf on loopback and showing the
    flagship in its main window; user input goes through the window's peer.

    A fixture adds its own steps through beforeStart (run once the device is published, for
    instance connectClientB) and showsDevice (what the application must show before a test runs).
    A fixture whose tests plug a device of their own clears plugsFlagship and calls plugAndStart. */
class ApplicationScenario : public DeviceScenario
{
protected:
    void SetUp() override
    {
        DeviceScenario::SetUp();

        if (IsSkipped() || HasFatalFailure() || !plugsFlagship)
            return;

        plugAndStart ("plug flagship e 114 " + location);
    }

    void TearDown() override
    {
        input.reset();
        fixture.reset();
        b.reset();
        DeviceScenario::TearDown();
    }

    /** Plugs a device, runs beforeStart, starts the application and waits until showsDevice. */
    void plugAndStart (const juce::String& plugLine)
    {
        plugAndWait ({plugLine});

        if (HasFatalFailure())
            return;

        beforeStart();

        if (HasFatalFailure())
            return;

        juce::Desktop::getInstance().getDisplays();
        tolerateXErrors();
        fixture = std::make_unique<ApplicationFixture> (ApplicationFixture::Zeroconf::machine);
        fixture->initialise();
        window = dynamic_cast<MainWindow*> (manager().getWindowWithID (Window::IDs::MainWindow));
        ASSERT_NE (window, nullptr);
        ASSERT_TRUE (pumpUntil ([this] { return showsDevice(); }, generousWaitMs))
            << fixture->logLines().joinIntoString ("\n");
        input = std::make_unique<InputDriver> (*window);
    }

    /** Steps between the device's publication and the application's start; none here. */
    virtual void beforeStart() {}

    /** Whether the application shows the device: here, the room view holds the flagship's 16
        output buttons. */
    virtual bool showsDevice() { return content().getRoomPanel().getOutputButtons().size() == 16u; }

    /** Connects client B, which edits and watches the device from outside, and waits until it
        holds the device. */
    void connectClientB()
    {
        b = connectClient ("B");
        ASSERT_TRUE (waitForDevices ({b.get()}, 1));
    }

    /** The device's State in client B's mirror. */
    juce::ValueTree stateAtB() const
    {
        return b->getDevice (juce::String (location.getHexValue32())).getChildWithName (shared::IDs::State);
    }

    /** Passes a marker from the application through the host's service and back: once it is
        through, the service has handled everything the application sent before, and the
        application has applied every change the service made before (HostMarkerSender). */
    bool passMarkerThroughService()
    {
        auto& application = fixture->getApplication();
        return HostMarkerSender::passThroughService (application.getNetworkController(), application.getDeviceClient());
    }

    /** Brings a window of the application to the front with the keyboard focus, and pumps until
        it is the active window, which the window system's focus event and the toolkit's focus
        check make it a while later. */
    static bool bringToFront (juce::TopLevelWindow& topLevel)
    {
        topLevel.toFront (true);
        return pumpUntil ([&] { return topLevel.isActiveWindow(); });
    }

    /** The device's State in the application's own mirror. */
    juce::ValueTree applicationState() const
    {
        return fixture->getApplication().getDeviceTree().getChildWithName (shared::IDs::State);
    }

    WindowManager& manager() const { return *fixture->getApplication().getWindowManager(); }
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

    /** Keeps a picture of the component in each theme, named `prefix` and the theme's name, and
        leaves the dark theme in force. */
    void keepPicturePerTheme (juce::Component& component, const juce::String& prefix)
    {
        for (const auto theme : {VEX::ThemeId::dark, VEX::ThemeId::light})
        {
            setTheme (theme);
            keepPicture (component, prefix + themeName (theme));
        }

        setTheme (VEX::ThemeId::dark);
    }

    /** Where the device is plugged at the host. */
    juce::String location{"1100000"};
    bool plugsFlagship = true;

    corvane::test::FixedDisplays layout{corvane::test::FixedDisplays::makeDisplay ({0, 0, 1920, 1080}, 1.0, true)};
    std::unique_ptr<ServiceClient> b;
    std::unique_ptr<ApplicationFixture> fixture;
    MainWindow* window = nullptr;
    std::unique_ptr<InputDriver> input;
};

/** The scenario with client B, which edits and watches the device from outside, connected before
    the application starts, and the main window at 1400 x 900. */
class ApplicationAndClientBScenario : public ApplicationScenario
{
protected:
    void SetUp() override
    {
        ApplicationScenario::SetUp();

        if (IsSkipped() || HasFatalFailure())
            return;

        window->setSize (1400, 900);
        ASSERT_TRUE (pumpUntil ([this] { return window->getWidth() == 1400 && !content().isAnimating(); }));
        ASSERT_TRUE (pumpPosted()); // what the new size posted
    }

    void beforeStart() override { connectClientB(); }
};
} // namespace corvane::test
