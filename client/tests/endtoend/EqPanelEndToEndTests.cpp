// The EQ window of the client's real application object on the test host's simulated devices,
// through the real service, zeroconf on loopback and the peer layer: the window manager opens it,
// the chooser picks output 5, a GAIN drag reaches that output's band at the device and the undo
// button takes it back there, Ctrl+Right steps to the next band, and coefficient mode or an
// unavailable EQ switched from another client bring their banners. The window is kept as a
// picture per theme.

#include "ApplicationScenario.h"

#include "app/VexUndoManager.h"
#include "eqeditor/EqPanel.h"
#include "eqeditor/EqWindow.h"
#include "model/IDs.h"
#include "testing/gui/TestDevice.h"
#include "windows/WindowIDs.h"

namespace corvane::test
{
namespace
{
namespace IDs = shared::IDs;

bool isActive (juce::ApplicationCommandTarget& target, juce::CommandID id)
{
    juce::ApplicationCommandInfo info (id);
    target.getCommandInfo (id, info);
    return (info.flags & juce::ApplicationCommandInfo::isDisabled) == 0;
}

/** The application in this process next to the test host, showing its EQ window, and a client B
    that edits the device from outside. Each test plugs its own device. */
class EqWindowEndToEnd : public ApplicationScenario
{
protected:
    EqWindowEndToEnd() { plugsFlagship = false; }

    /** Plugs the device at `uid`, starts the application and opens its EQ window. */
    void plugAndStart (const juce::String& plugLine, const juce::String& uid)
    {
        location = uid;
        ApplicationScenario::plugAndStart (plugLine);

        if (HasFatalFailure())
            return;

        eqWindow()->setSize (900, 700);
        ASSERT_NE (eqWindow()->getEqPanel(), nullptr);
    }

    void beforeStart() override
    {
        connectClientB();

        // Every published tree lists its outputs in index order from 0, which the per-output
        // undo histories rely on.
        const auto outputs = stateAtB().getChildWithName (IDs::Outputs);
        ASSERT_GT (outputs.getNumChildren(), 0);

        for (int i = 0; i < outputs.getNumChildren(); ++i)
            EXPECT_EQ ((int) outputs.getChild (i)[IDs::index], i);
    }

    /** The window manager's show request, as the menu's command 4 makes it, until the window
        shows: the application holds the device. */
    bool showsDevice() override
    {
        manager().perform (juce::ApplicationCommandTarget::InvocationInfo (ClientCommands::showEqWindow));
        return eqWindow() != nullptr;
    }

    EqWindow* eqWindow() { return dynamic_cast<EqWindow*> (manager().getWindowWithID (Window::IDs::EqWindow)); }
    EqPanel& panel() { return *eqWindow()->getEqPanel(); }

    static juce::ValueTree roomCorrection (const juce::ValueTree& state, int output)
    {
        return TestDevice::findIndexed (state.getChildWithName (IDs::RoomCorrection), IDs::Channel, output);
    }

    static juce::ValueTree param (const juce::ValueTree& tree, const juce::String& name)
    {
        return ServiceClient::findParam (tree, name);
    }

    /** The band blocks the device received for band `band` of output `output`. */
    juce::Array<juce::var> bandWrites (int output, int band)
    {
        const auto list =
            command ("journal " + location + " request=3 get=0 unit=61 value=" + juce::String (output << 8 | band))
                .json();
        return list.isArray() ? *list.getArray() : juce::Array<juce::var>();
    }

    /** The gain of a band block in dB: bytes 4 and 5, little-endian, signed, 1/256 dB. */
    static double gainOf (const juce::var& write)
    {
        juce::MemoryBlock bytes;
        bytes.loadFromHexString (write["data"].toString());
        const auto* data = static_cast<const juce::uint8*> (bytes.getData());
        return bytes.getSize() >= 6 ? (juce::int16) (data[4] | data[5] << 8) / 256.0 : -1000.0;
    }

    bool deviceHasGain (int output, int band, double gain)
    {
        return pumpUntil (
            [&]
            {
                const auto writes = bandWrites (output, band);
                return !writes.isEmpty() && std::abs (gainOf (writes.getLast()) - gain) < 0.02;
            },
            generousWaitMs);
    }

    void keepPictures (const juce::String& name)
    {
        TestArtefacts::writePng (StablePicture::render (*eqWindow()), name + "-dark");
        manager().switchTheme();
        TestArtefacts::writePng (StablePicture::render (*eqWindow()), name + "-light");
        manager().switchTheme();
    }
};

TEST_F (EqWindowEndToEnd, ChooseDragUndoStepAndCoefficientModeOnTheFlagship)
{
    plugAndStart ("plug flagship e 114 1100000", "1100000");

    if (HasFatalFailure())
        return;

    // B puts output 5's bands into the device's usual shape: user band 0 at 1 kHz, the other
    // user slots unused, a low shelf on 16 and a high shelf on 18.
    const auto setBand = [&] (int index, int type, int frequency)
    {
        const auto band = TestDevice::findIndexed (roomCorrection (stateAtB(), 5), IDs::Band, index);

        for (const auto& [name, value] : {std::pair<juce::String, juce::var>{IDs::filterType, type},
                                          {IDs::freq, frequency},
                                          {IDs::gain, 0.0},
                                          {IDs::quality, 1.0}})
            param (band, name).setProperty (IDs::value, value, nullptr);
    };

    for (int index = 1; index < 20; ++index)
        setBand (index, 11, 1000);

    setBand (16, 4, 100);
    setBand (18, 6, 8000);
    setBand (0, 8, 1000);
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            const auto band = TestDevice::findIndexed (roomCorrection (applicationState(), 5), IDs::Band, 0);
            return (int) param (band, IDs::filterType)[IDs::value] == 8;
        },
        generousWaitMs));

    // Output 5 chosen in the window's chooser: the window remembers it.
    panel().getChooser().setSelectedId (5, juce::sendNotificationSync);
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            return (int) manager().getUiStateForWindow (Window::IDs::EqWindow)[UI::IDs::OutputSelected] == 5 &&
                   panel().getGainKnob().isShowing();
        },
        generousWaitMs));
    const auto eqState = manager().getUiStateForWindow (Window::IDs::EqWindow);
    EXPECT_EQ ((int) eqState[UI::IDs::OutputSelected], 5);
    EXPECT_EQ ((int) eqState[UI::IDs::OutputGroupSelected], 1);
    ASSERT_EQ (panel().getUndoManager(), VexUndoManager::getOutputUndoManager (5));
    ASSERT_TRUE (panel().getGainKnob().isShowing());

    // A GAIN drag upwards raises the current band's gain at the device; undo takes it back.
    const auto band = panel().getBandIndex();
    InputDriver driver (*eqWindow());
    auto& gain = panel().getGainKnob();
    const auto centre = InputDriver::centreOf (gain);
    driver.drag (gain, centre, centre.translated (0.0f, -30.0f));
    const auto dragged = (double) param (
        TestDevice::findIndexed (roomCorrection (applicationState(), 5), IDs::Band, band), IDs::gain)[IDs::value];
    EXPECT_GT (dragged, 0.0);
    EXPECT_TRUE (deviceHasGain (5, band, dragged)) << dragged;
    const auto gainAtB = [&]
    {
        return (double) param (TestDevice::findIndexed (roomCorrection (stateAtB(), 5), IDs::Band, band),
                               IDs::gain)[IDs::value];
    };
    EXPECT_TRUE (pumpUntil ([&] { return std::abs (gainAtB() - dragged) < 0.001; }, generousWaitMs)) << gainAtB();

    driver.click (panel().getUndoButton());
    EXPECT_TRUE (deviceHasGain (5, band, 0.0));
    EXPECT_TRUE (pumpUntil ([&] { return gainAtB() == 0.0; }, generousWaitMs)) << gainAtB();

    // Ctrl+Right in the window steps to the next band.
    ASSERT_TRUE (bringToFront (*eqWindow()));
    juce::Component::unfocusAllComponents();
    const auto before = panel().getBandIndex();
    driver.keyPress (juce::KeyPress (juce::KeyPress::rightKey, juce::ModifierKeys::commandModifier, 0));
    EXPECT_TRUE (pumpUntil ([&] { return panel().getBandIndex() != before; }, generousWaitMs)) << before;

    // Coefficient mode switched on by B: the banner, and no band commands.
    param (roomCorrection (stateAtB(), 5), IDs::coefficientMode).setProperty (IDs::value, 1, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return panel().isCoefficientMode() && !panel().isAnimating(); }, generousWaitMs));
    EXPECT_TRUE (panel().getBanner().isVisible());
    EXPECT_EQ (panel().getBannerText(), "SONARWORKS CALIBRATED EQ");
    EXPECT_FALSE (panel().getGainKnob().isVisible());
    EXPECT_FALSE (isActive (*eqWindow(), EqPanel::nextBand));
    EXPECT_FALSE (isActive (*eqWindow(), EqPanel::previousBand));

    keepPictures ("eq-window-coefficient-mode");
    param (roomCorrection (stateAtB(), 5), IDs::coefficientMode).setProperty (IDs::value, 0, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return !panel().isCoefficientMode() && !panel().isAnimating(); }, generousWaitMs));
    EXPECT_TRUE (isActive (*eqWindow(), EqPanel::nextBand));
    keepPictures ("eq-window-output-5");
}

TEST_F (EqWindowEndToEnd, UnavailableEqOnTheCompactDevicesSub)
{
    plugAndStart ("plug compact 13 100 205", "205");

    if (HasFatalFailure())
        return;

    panel().getChooser().setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (panel().getChooser().getText(), "SUB");
    EXPECT_FALSE (panel().getSoloButton().isVisible());
    EXPECT_TRUE (panel().getCurve().isEnabled());

    param (roomCorrection (stateAtB(), 3), IDs::eqControlsAvailable).setProperty (IDs::value, 0, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return !panel().isEqAvailable() && !panel().isAnimating(); }, generousWaitMs));
    EXPECT_TRUE (panel().getBanner().isVisible());
    EXPECT_EQ (panel().getBannerText(), "SONARWORKS PROFILE - EQ NOT AVAILABLE");
    EXPECT_FALSE (panel().getCurve().isEnabled());
    EXPECT_TRUE (panel().getCurve().hasDisabledOverlay());
    EXPECT_FALSE (isActive (*eqWindow(), EqPanel::nextBand));
    keepPictures ("eq-window-eq-unavailable");
}

TEST_F (EqWindowEndToEnd, ATextThatClientBWritesIntoABandsFilterTypeChangesNothingAtTheDevice)
{
    plugAndStart ("plug flagship e 114 1100000", "1100000");

    if (HasFatalFailure())
        return;

    // Output 5 shown, its band 0 a peak (8) at the device, as the application's band editor sees.
    const auto bandAt = [&] (const juce::ValueTree& state)
    { return param (TestDevice::findIndexed (roomCorrection (state, 5), IDs::Band, 0), IDs::filterType); };
    bandAt (stateAtB()).setProperty (IDs::value, 8, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return (int) bandAt (applicationState())[IDs::value] == 8; }, generousWaitMs));
    panel().getChooser().setSelectedId (5, juce::sendNotificationSync);
    ASSERT_TRUE (pumpUntil ([&] { return panel().getGainKnob().isShowing(); }, generousWaitMs));
    ASSERT_TRUE (passMarkerThroughService());
    const auto writesBefore = bandWrites (5, 0).size();

    // B writes a text: the service refuses it and gives B the current type back; neither the
    // application nor the service writes anything to the device.
    auto atB = bandAt (stateAtB());
    atB.setProperty (IDs::value, "text", nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return atB[IDs::value].equalsWithSameType (8); }, generousWaitMs));
    ASSERT_TRUE (passMarkerThroughService());
    EXPECT_TRUE (bandAt (applicationState())[IDs::value].equalsWithSameType (8));
    EXPECT_EQ (bandWrites (5, 0).size(), writesBefore);
}
} // namespace

} // namespace corvane::test
