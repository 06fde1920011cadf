// The service's SoundID link end to end: the service announces "_vexa_sid._tcp" under the
// computer's name, answers the measurement program about its devices, and refuses an encrypted
// profile it has no key for with the SoundID import-error notice.

#include "HostScenario.h"
#include "messages/SoundIdUiMessageHandler.h"
#include "servus/Servus.h"
#include "testing/MessagePump.h"
#include "testing/ZeroconfEnvironment.h"
#include "testing/soundid/RawSoundIdClient.h"

using namespace corvane::test;

namespace
{
const juce::String flagshipAt{"1100000"};

/** The port of the link announced under the computer's name on loopback, or 0. */
int findLinkPort()
{
    servus::Servus browser ("_vexa_sid._tcp");
    browser.beginBrowsing (static_cast<servus::Servus::Interface> (loopbackInterfaceIndex()));
    const auto name = juce::SystemStats::getComputerName().toStdString();
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) generousWaitMs;

    while (browser.getPort (name) == 0 && juce::Time::getMillisecondCounter() < deadline)
        browser.browse (50);

    return browser.getPort (name);
}

std::optional<soundid::Bytes> awaitReply (soundid::RawSoundIdClient& link)
{
    std::optional<soundid::Bytes> frame;

    if (!pumpUntil ([&] { return (frame = link.nextFrame()).has_value(); }))
        return std::nullopt;

    return soundid::payloadOf (*frame);
}

class SoundIdLink : public HostScenario
{
};
} // namespace

TEST_F (SoundIdLink, TheServiceAnswersTheMeasurementProgramAndRefusesProfilesWithoutKey)
{
    ASSERT_FALSE (plug ("flagship", "e", "114", flagshipAt).isEmpty());
    ASSERT_TRUE (connectClient (1));

    const auto port = findLinkPort();
    ASSERT_GT (port, 0) << "no \"_vexa_sid._tcp\" announcement";
    soundid::RawSoundIdClient link (port);
    ASSERT_TRUE (link.isConnected());

    link.send (soundid::frame (soundid::join ({soundid::header (114), soundid::text ("")})));
    const auto devices = awaitReply (link);
    ASSERT_TRUE (devices.has_value());
    EXPECT_EQ ((*devices)[0], 114);
    EXPECT_EQ (soundid::statusOf (*devices), 0u);

    // No SoundID key is set in the sandbox: refused, and the user is told.
    const soundid::Bytes someBytes (48, 0x5a);
    link.send (soundid::frame (soundid::join ({soundid::header (113), soundid::bytes (someBytes)})));
    const auto refused = awaitReply (link);
    ASSERT_TRUE (refused.has_value());
    EXPECT_EQ ((*refused)[0], 113);
    EXPECT_EQ (soundid::statusOf (*refused), 3u);

    const auto alert = awaitAlert();
    ASSERT_TRUE (alert.isObject()) << "no alert under the test display";
    EXPECT_EQ (alert["title"].toString(), "SOUNDID REFERENCE IMPORT ERROR");
}
