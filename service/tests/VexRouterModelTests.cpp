/*
 * Checks the DSP, output and AES router models against the simulated device of the flagship
 * fixture. Each test presets current values with setCurInt, builds the model over an empty Routers
 * tree and checks the parameters it publishes. It then makes client writes or device change
 * reports and checks the journaled requests and the log. The helpers flatten a request list into
 * per-request values or channels, so a whole sent sequence is compared in one assertion.
 */
#include "FlagshipTestDevice.h"

#include "Device/USB/Vex/VexAesRouterModel.h"
#include "Device/USB/Vex/VexDspRouterModel.h"
#include "Device/USB/Vex/VexOutputRouterModel.h"
#include "model/IDs.h"

using namespace corvane::test;
namespace IDs = shared::IDs;

namespace
{
// Unit IDs the simulated device answers for each router; every request the tests inspect is
// filtered by one of these.
constexpr uint8_t dspRouterUnit = 51;
constexpr uint8_t outputRouterUnit = 54;
constexpr uint8_t aesRouterUnit = 63;

using VexRouterModelTest = FlagshipModelTest;

// Decodes each request's payload through valueOf and keeps journal order, so the expected vectors
// must list codes in the order they were sent.
std::vector<int> values (const std::vector<SimulatedUacRequest>& requests)
{
    std::vector<int> all;

    for (const auto& request : requests)
        all.push_back (FlagshipModelTest::valueOf (request));

    return all;
}

std::vector<int> channels (const std::vector<SimulatedUacRequest>& requests)
{
    std::vector<int> all;

    for (const auto& request : requests)
        all.push_back (request.channel());

    return all;
}
} // namespace

TEST_F (VexRouterModelTest, DspRouterSpreadsABlockOrAStereoBusOverSixteenChannels)
{
    juce::ValueTree routers (IDs::Routers);
    // Set before construction, because the model reads the channel 0 source while building its
    // tree and the check below runs straight after.
    simulated->setCurInt (dspRouterUnit, 6, 0, 59);
    VexDspRouterModel model (unit (dspRouterUnit), routers, service, synchroniser.get());

    const auto router = routers.getChild (0);
    EXPECT_EQ ((int) router[IDs::key], 0);
    EXPECT_EQ (router[IDs::name].toString(), "DSP Router");
    EXPECT_EQ ((int) param (router, "Src")[IDs::value], 58) << "a code between entries shows the entry below";

    // Expected codes for source 26: sixteen consecutive codes, 26 on channel 0 up to 41 on channel
    // 15.
    std::vector<int> ramp (16);

    for (int i = 0; i < 16; ++i)
        ramp[(size_t) i] = 26 + i;

    const std::pair<int, std::vector<int>> cases[] = {
        {26, ramp},
        {60, {60, 61, 126, 126, 126, 126, 126, 126, 126, 126, 126, 126, 126, 126, 126, 126}},
        {62, {62, 63, 126, 126, 126, 126, 126, 126, 126, 126, 126, 126, 126, 126, 126, 126}}};

    for (const auto& [source, sent] : cases)
    {
        // Cleared per case so sets() sees only this write's sixteen requests.
        simulated->clearJournal();
        clientWrites (param (router, "Src"), source);
        const auto written = sets (dspRouterUnit, 6);
        ASSERT_EQ (written.size(), 16u);
        EXPECT_EQ (values (written), sent) << source;
        EXPECT_EQ (written[15].channel(), 15);
        // Each channel is written with a one-byte payload.
        EXPECT_EQ (written[0].data.size(), 1u);
    }

    // One failed channel is logged; the rest are still written.
    simulated->clearJournal();
    // The match is narrowed to channel 3 and fails once, so only one of the sixteen writes errors.
    SimulatedUacRequestMatch third = SimulatedUacRequestMatch::control (dspRouterUnit, 6);
    third.channel = 3;
    simulated->failRequests (third, UacLib::ReturnStatus::error, 1);
    clientWrites (param (router, "Src"), 0);
    EXPECT_EQ (sets (dspRouterUnit, 6).size(), 16u);
    EXPECT_TRUE (log.contains ("VexDspRouterModel.cpp:")) << log.all();

    simulated->clearJournal();
    // A change report on a non-zero channel must cause no read.
    simulated->queueChangeReport (dspRouterUnit, 6, 3);
    drainChanges();
    EXPECT_TRUE (gets (dspRouterUnit).empty()) << "channels 1 to 15 follow channel 0";
}

TEST_F (VexRouterModelTest, OutputRouterWritesHeadphoneSourcesAsCodePairsAndReadsThemBack)
{
    juce::ValueTree routers (IDs::Routers);
    // Channel 17 (headphone 0) and channel 0 (the output source) are preset; construction reads
    // channels 0, 17 and 19 in that order.
    simulated->setCurInt (outputRouterUnit, 6, 17, 60);
    simulated->setCurInt (outputRouterUnit, 6, 0, 3);
    VexOutputRouterModel model (unit (outputRouterUnit), routers, service, synchroniser.get());

    EXPECT_EQ (channels (gets (outputRouterUnit)), std::vector<int> ({0, 17, 19}));
    const auto output = routers.getChild (0);
    const auto headphones = output.getChildWithName (IDs::Router);
    EXPECT_EQ ((int) output[IDs::key], 1);
    EXPECT_EQ (output[IDs::name].toString(), "Output Router");
    EXPECT_EQ ((int) headphones[IDs::key], 0);
    EXPECT_EQ (headphones[IDs::name].toString(), "Headphone Router");
    EXPECT_EQ ((int) param (output, "Src")[IDs::value], 3);
    EXPECT_EQ ((int) param (headphones, "Src", 0)[IDs::value], 7) << "code 60 is Optical 13+14";
    EXPECT_TRUE (log.hasLine ("HP0 source:60")) << log.all();
    EXPECT_TRUE (log.hasLine ("Master Output: 3"));

    struct Case
    {
        int headphone, source;
        std::vector<int> sentChannels, sentCodes;
    };

    // A source beyond the lookup is constrained to its last entry, never to a code 0.
    const Case cases[] = {{1, 4, {19, 20}, {82, 83}}, {0, 0, {17, 18}, {0, 1}}, {0, 12, {17, 18}, {44, 45}}};

    // Headphone 0 writes channels 17 and 18, headphone 1 writes 19 and 20, each as two consecutive
    // codes.
    for (const auto& c : cases)
    {
        simulated->clearJournal();
        clientWrites (param (headphones, "Src", c.headphone), c.source);
        EXPECT_EQ (channels (sets (outputRouterUnit)), c.sentChannels);
        EXPECT_EQ (values (sets (outputRouterUnit)), c.sentCodes);
    }

    // Right-channel and unknown codes leave the source alone; channel 18 has no parameter.
    simulated->clearJournal();
    simulated->simulateFrontPanelChange (outputRouterUnit, 6, 17, le (61));
    simulated->simulateFrontPanelChange (outputRouterUnit, 6, 18, le (48));
    drainChanges();
    // Still 9, the value left by the constrained write of source 12 in the last case.
    EXPECT_EQ ((int) param (headphones, "Src", 0)[IDs::value], 9);
    // Only the channel 17 report triggers a read; the channel 18 report sends nothing.
    EXPECT_EQ (gets (outputRouterUnit).size(), 1u);
}

TEST_F (VexRouterModelTest, AesRouterRoutesEachOutputChannel)
{
    juce::ValueTree routers (IDs::Routers);
    simulated->setCurInt (aesRouterUnit, 6, 0, 11);
    VexAesRouterModel model (unit (aesRouterUnit), routers, service, synchroniser.get());

    const auto router = routers.getChild (0);
    EXPECT_EQ (router[IDs::name].toString(), "AES Router");
    EXPECT_EQ ((int) router[IDs::key], 0);
    ASSERT_EQ (router.getNumChildren(), 16);
    EXPECT_EQ ((int) param (indexed (router, IDs::Channel, 0), "Src")[IDs::value], 11);
    // Construction reads the source of each of the sixteen output channels.
    EXPECT_EQ (gets (aesRouterUnit).size(), 16u);

    simulated->clearJournal();
    clientWrites (param (indexed (router, IDs::Channel, 5), "Src"), 3);
    clientWrites (param (indexed (router, IDs::Channel, 6), "Src"), -1);
    const auto written = sets (aesRouterUnit, 6);
    ASSERT_EQ (written.size(), 2u);
    EXPECT_EQ (written[0].channel(), 5);
    EXPECT_EQ (valueOf (written[0]), 3);
    // -1 is sent as a four-byte two's-complement value, all bytes 0xFF.
    EXPECT_EQ (written[1].data, Bytes ({0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_TRUE (log.hasLine ("AES Routing - Output: 5, DSP Channel 3\n")) << log.all();

    simulated->clearJournal();
    // A report on channel 16, past channels 0 to 15, and one on control 7 are both ignored without
    // reads.
    simulated->queueChangeReport (aesRouterUnit, 6, 16);
    simulated->queueChangeReport (aesRouterUnit, 7, 2);
    drainChanges();
    EXPECT_TRUE (gets (aesRouterUnit).empty());
}
