// Meter levels from the test host's simulated flagship to the metering window, through the real
// service, zeroconf on loopback and the peer layer: levels set at the device show as bars and
// values and fall back after silence, POST shows the "Post PPM" group, and a closed window takes
// its group off the meter client. The window is kept as a picture per theme.

#include "testing/service/DeviceScenario.h"

#include "meters/ExtendedMeterComponent.h"
#include "meters/MeterWindow.h"
#include "model/IDs.h"
#include "testing/MessagePump.h"
#include "testing/gui/OffscreenRenderer.h"
#include "testing/gui/ScopedTheme.h"
#include "testing/gui/TestArtefacts.h"

namespace corvane::test
{
namespace
{
namespace IDs = shared::IDs;

const juce::String flagshipUid (0x1100000);

/** Full scale on output 5, about -20 dB on output 1, silence elsewhere, or silence everywhere. */
juce::String preLevels (bool silent)
{
    juce::Array<juce::var> levels;

    for (int i = 0; i < 16; ++i)
        levels.add (silent ? 0 : i == 4 ? 65535 : i == 0 ? 6554 : 0);

    return "meters 1100000 14 0 " + juce::JSON::toString (juce::var (levels), true);
}

class MeterScenario : public DeviceScenario
{
protected:
    void SetUp() override
    {
        DeviceScenario::SetUp();

        if (IsSkipped() || HasFatalFailure())
            return;

        plugAndWait ({"plug flagship e 114 1100000"});
        client = connectClient();
        ASSERT_TRUE (client->waitForDevices (1));
        meterClient = std::make_unique<shared::MeterClient> (client->getController());
    }

    void TearDown() override
    {
        meterClient.reset();
        client.reset();
        DeviceScenario::TearDown();
    }

    juce::ValueTree getMeters() const { return client->getDevice (flagshipUid).getChildWithName (IDs::Meters); }

    /** Keeps the latest levels of the device's first meter group that reach the meter client. */
    struct LevelProbe : shared::MeterClient::Listener
    {
        void meterGroupData (const juce::Array<juce::var>& values) override { latest = values; }

        juce::Array<juce::var> latest;
    };

    std::unique_ptr<ServiceClient> client;
    std::unique_ptr<shared::MeterClient> meterClient;
};

TEST_F (MeterScenario, LevelsAtTheDeviceReachTheMeteringWindowAndFallBack)
{
    for (const auto theme : {VEX::ThemeId::dark, VEX::ThemeId::light})
    {
        SCOPED_TRACE (ScopedTheme::getName (theme));
        ScopedTheme scopedTheme (theme);
        juce::ValueTree state ("MeteringWindow");
        MeterWindow window (*meterClient, state, {});
        window.setSize (1100, 500);
        auto meters = getMeters();
        window.setMeter (meters);

        auto& bridge = *window.getMeterBridge();
        ASSERT_NE (bridge.getGroup(), nullptr);
        EXPECT_EQ (bridge.getGroup()->getText(), "Pre PPM");
        ASSERT_EQ (bridge.getNumMeters(), 16);
        EXPECT_EQ (meterClient->getNumListeners(), 1);

        for (int i = 0; i < 16; ++i)
            EXPECT_EQ (bridge.getGroup()->getMeter (i)->getDescription().name,
                       meters.getChild (0).getChild (i)[IDs::name].toString());

        command (preLevels (false));
        auto* loud = dynamic_cast<ExtendedMeterComponent*> (bridge.getGroup()->getMeter (4));
        auto* quieter = dynamic_cast<ExtendedMeterComponent*> (bridge.getGroup()->getMeter (0));
        auto* silent = dynamic_cast<ExtendedMeterComponent*> (bridge.getGroup()->getMeter (7));
        ASSERT_TRUE (loud != nullptr && quieter != nullptr && silent != nullptr);

        // The bars and values follow on the meters' own timers.
        ASSERT_TRUE (pumpUntil (
            [&]
            {
                return loud->getLitHeight() > 0 && loud->getLitHeight() == loud->getBarArea().getHeight() &&
                       loud->getValueLabel().getText() == "0" && quieter->getValueLabel().getText() == "-19";
            },
            generousWaitMs))
            << loud->getValueLabel().getText() << " " << quieter->getValueLabel().getText();
        EXPECT_EQ (silent->getLitHeight(), 0);
        EXPECT_EQ (silent->getValueLabel().getText(), "-128");
        EXPECT_NEAR (quieter->getTargetLevel(), -20.0, 0.01);

        TestArtefacts::writePng (OffscreenRenderer::render (window),
                                 "metering-window-levels-" + ScopedTheme::getName (theme));

        // Silence at the device: the bars fall back.
        command (preLevels (true));
        ASSERT_TRUE (
            pumpUntil ([&] { return loud->getLitHeight() == 0 && quieter->getLitHeight() == 0; }, generousWaitMs));

        // POST shows the other group, still one listener.
        bridge.getPostButton().triggerClick();
        ASSERT_TRUE (
            pumpUntil ([&] { return bridge.getGroup() != nullptr && bridge.getGroup()->getText() == "Post PPM"; }));
        EXPECT_EQ (bridge.getNumMeters(), 16);
        EXPECT_EQ (meterClient->getNumListeners(), 1);
    }

    // The closed windows left nothing registered; the frames that keep coming reach nobody. A
    // probe registered afterwards shows when the loud frames have been delivered.
    EXPECT_EQ (meterClient->getNumListeners(), 0);
    LevelProbe probe;
    probe.nodeUid = (juce::int64) client->getServiceTree()[IDs::uid];
    probe.deviceKey = deviceKey (*client, flagshipUid);
    probe.groupIndex = (int) getMeters().getChild (0)[IDs::key];
    meterClient->addListener (&probe);
    command (preLevels (false));
    EXPECT_TRUE (
        pumpUntil ([&] { return probe.latest.size() == 16 && probe.latest[4] != probe.latest[7]; }, generousWaitMs));
    meterClient->removeListener (&probe);
}
} // namespace
} // namespace corvane::test
