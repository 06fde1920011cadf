// The SoundID manager's link requests over loopback, against simulated devices published on a
// loopback main link: the reply status of every request and condition, the relays to the control
// clients, the connection list, and the speaker-gain and connected-devices replies.

#include "SoundIdTestService.h"

#include "SoundId/Status.h"
#include "SoundIdManager/SoundIdTarget.h"
#include "messages/SoundIdImportProfileMessage.h"
#include "messages/SoundIdMeasureMessage.h"
#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"
#include "testing/TemporaryFolder.h"

using namespace corvane::test;
using namespace corvane::test::soundid;
namespace IDs = shared::IDs;

namespace
{
struct Reply
{
    int type = -1;
    std::uint32_t status = 0;
    Bytes payload;
};

Reply decode (const std::optional<Bytes>& payload)
{
    if (!payload.has_value() || payload->size() < 26)
        return {};

    return {(*payload)[0], statusOf (*payload), *payload};
}

/** The text field of a reply (after the 26-byte header). */
std::string textOf (const Bytes& payload)
{
    if (payload.size() < 30)
        return {};

    const auto count =
        (size_t) payload[26] << 24 | (size_t) payload[27] << 16 | (size_t) payload[28] << 8 | payload[29];
    return count > 0 && payload.size() >= 30 + count
               ? std::string (payload.begin() + 30, payload.begin() + 30 + (long) count - 1)
               : std::string();
}

Bytes requestOf (std::uint8_t type, const std::string& text = {})
{
    if (type == 110)
        return frame (join ({header (110), u32 (0)}));

    if (type == 113)
        return frame (join ({header (113), bytes (Bytes (text.begin(), text.end()))}));

    return frame (join ({header (type), soundid::text (text)}));
}

/** The main-link relays' answer: the client of the pair sends 108 with the answer. */
void answerMeasurement (corvane::network::NetworkController& client, juce::int64 serverId, int value)
{
    shared::messages::SoundIdMeasureMessage answer;
    answer.answer = value;
    auto* server = client.getNodeManager().getNode (serverId);
    ASSERT_NE (server, nullptr);
    client.sendMessage (answer, corvane::network::NetworkController::ToConnection, server->getConnectionId());
}

/** The speaker-gain reply in the JSON writer's layout, from the master volume and each speaker's
    name and trim. */
juce::String speakerGain (const juce::var& master, const std::vector<std::pair<const char*, juce::var>>& trims)
{
    juce::String text ("{\r\n  \"masterVolume\": " + juce::JSON::toString (master, true, 15) +
                       ",\r\n  \"speakerOutputs\": [\r\n");

    for (size_t i = 0; i < trims.size(); ++i)
        text << "    {\r\n      \"name\": \"" << trims[i].first
             << "\",\r\n      \"trim\": " << juce::JSON::toString (trims[i].second, true, 15) << "\r\n    }"
             << (i + 1 < trims.size() ? ",\r\n" : "\r\n");

    return text + "  ]\r\n}";
}
} // namespace

class SoundIdLinkRequests : public TemporaryHomeTest
{
protected:
    /** Sends a request and returns the first reply (none within the generous wait: type -1). */
    static Reply ask (RawSoundIdClient& raw, std::uint8_t type, const std::string& text = {})
    {
        raw.send (requestOf (type, text));
        return decode (SoundIdService::nextReply (raw));
    }

    static juce::ValueTree output (const juce::ValueTree& state, int index)
    {
        return state.getChildWithName (IDs::Outputs).getChildWithProperty (IDs::index, index);
    }

    /** Sets a param below `node` as a client's edit does. */
    static void setParam (juce::ValueTree node, const juce::String& name, const juce::var& value)
    {
        shared::ValueTreeHelpers::getParameter (node, name, true).setProperty (IDs::value, value, nullptr);
    }
};

TEST_F (SoundIdLinkRequests, StatusOfEveryRequestAndCondition)
{
    const auto valid = []
    {
        ProfileDocument document;
        document.channels.push_back ({"L", -1.0, 0.5});
        return document.toJson().toStdString();
    }();

    struct Case
    {
        const char* condition;
        int devices;
        bool withClient;
        std::uint8_t type;
        std::string text;
        int expectedStatus; // -1: no reply
    };

    using S = SoundIdService;
    const std::vector<Case> cases{
        {"measurement, no device", 0, true, 110, {}, 1},
        {"measurement, device and client", S::flagship, true, 110, {}, 0},
        {"measurement, device, no client, no control application", S::flagship, false, 110, {}, 2},
        {"speaker gain, no device", 0, true, 111, {}, 1},
        {"speaker gain, a Dax device only", S::dax, true, 111, {}, 1},
        {"speaker gain, device", S::compact, true, 111, {}, 0},
        {"connected devices, no device", 0, false, 114, {}, 0},
        {"export aborted", S::flagship, true, 115, "cancelled", -1},
        {"profile, no device", 0, true, 112, valid, 1},
        {"profile, device, no client", S::flagship, false, 112, valid, 2},
        {"profile, not JSON", S::flagship, true, 112, "not json", 3},
        {"profile, valid", S::flagship, true, 112, valid, 0},
        {"encrypted profile, no device", 0, true, 113, valid, 1},
        {"encrypted profile, device, no client", S::compact, false, 113, valid, 2},
        {"encrypted profile, plain JSON is decrypted anyway", S::compact, true, 113, valid, 3},
        {"encrypted profile, no bytes", S::compact, true, 113, {}, 3},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.condition);
        SoundIdService service;
        service.soundId->setControlApplicationLauncher ([] { return juce::File ("/nonexistent/Svc.app/Svc"); },
                                                        [] (const juce::File&) {});
        service.start (c.devices, c.withClient);
        auto raw = service.connectLink();

        if (c.expectedStatus < 0)
        {
            // The link answers in order: a reply would come before the next request's.
            ASSERT_TRUE (raw->send (requestOf (c.type, c.text)));
            EXPECT_EQ (ask (*raw, 114).type, 114);
            continue;
        }

        const auto reply = ask (*raw, c.type, c.text);

        EXPECT_EQ (reply.type, c.type);
        EXPECT_EQ ((int) reply.status, c.expectedStatus);

        // Refused profiles are neither offered nor kept; an offered one waits for the user.
        const auto offered = c.expectedStatus == 0 && (c.type == 112 || c.type == 113);
        EXPECT_EQ (service.soundId->getImportHandler() != nullptr, offered);

        if (c.type == 113)
        {
            EXPECT_EQ (service.handled, (c.expectedStatus == 3 ? std::vector<bool>{false} : std::vector<bool>{}));
        }
    }
}

TEST_F (SoundIdLinkRequests, ConnectionListAndRepliesToEveryConnection)
{
    SoundIdService service;
    service.start (SoundIdService::flagship);
    auto first = service.connectLink();
    auto second = service.connectLink();
    const auto ids = service.soundId->getConnectionIds();
    ASSERT_EQ (ids.size(), 2);

    // A request from one connection is answered on both.
    first->send (requestOf (111));
    EXPECT_EQ (decode (SoundIdService::nextReply (*first)).type, 111);
    EXPECT_EQ (decode (SoundIdService::nextReply (*second)).type, 111);

    // An id reported twice stays once; a close removes it.
    service.soundId->handleConnectionAccept (ids[0]);
    EXPECT_EQ (service.soundId->getConnectionIds(), ids);
    EXPECT_TRUE (service.log.contains ("ERROR: SoundID Connection already in use! " + juce::String (ids[0])));

    second->close();
    ASSERT_TRUE (pumpUntil ([&] { return service.soundId->getConnectionIds().size() == 1; }));
    EXPECT_EQ (service.soundId->getConnectionIds()[0], ids[0]);
}

TEST_F (SoundIdLinkRequests, MeasurementIsRelayedAndEveryAnswerComesBack)
{
    SoundIdService service;
    service.start (SoundIdService::flagship);
    auto raw = service.connectLink();

    const auto first = ask (*raw, 110);
    EXPECT_EQ (first.status, 0u);
    ASSERT_TRUE (service.waitForRelays (1));
    EXPECT_EQ (service.clientRelays.relays[0], "108");

    // Every answer of a control client is relayed, as often as it comes.
    answerMeasurement (service.pair.getClient(), service.pair.getServerId(), 1);
    answerMeasurement (service.pair.getClient(), service.pair.getServerId(), 0);
    const auto accepted = decode (SoundIdService::nextReply (*raw));
    const auto declined = decode (SoundIdService::nextReply (*raw));
    EXPECT_EQ (accepted.payload, join ({header (110), u32 (1)}));
    EXPECT_EQ (declined.payload, join ({header (110), u32 (0)}));
}

TEST_F (SoundIdLinkRequests, WithoutClientTheInstalledControlApplicationIsStarted)
{
    const auto folder = createTemporaryFolder ("soundid-launch");
    const auto control = folder.getChildFile ("VEXA Control.app");
    const auto inside = control.getChildFile ("CorvaneDeviceManager.app").getChildFile ("CorvaneDeviceManager");
    const auto beside = folder.getChildFile ("CorvaneDeviceManager.app").getChildFile ("CorvaneDeviceManager");
    ASSERT_TRUE (inside.getParentDirectory().createDirectory());
    ASSERT_TRUE (beside.getParentDirectory().createDirectory());

    for (const auto& running : {inside, beside})
    {
        SCOPED_TRACE (running.getFullPathName());
        SoundIdService service;
        std::vector<juce::File> launched;
        service.soundId->setControlApplicationLauncher ([running] { return running; }, [&] (const juce::File& bundle)
                                                        { launched.push_back (bundle); });
        service.start (SoundIdService::flagship, false);
        auto raw = service.connectLink();

        // Nothing is sent while the client starts: the link answers in order, so a reply would come
        // before the next request's, and that request is handled after the launch.
        ASSERT_TRUE (raw->send (requestOf (110)));
        EXPECT_EQ (ask (*raw, 114).type, 114);
        ASSERT_EQ (launched.size(), 1u);
        EXPECT_EQ (launched[0], control);
        EXPECT_TRUE (service.log.contains ("Found VEXA Control.app"));

        // Once the client has connected, a new request finds it.
        service.client =
            std::make_unique<shared::NetworkDeviceClient> (service.pair.getClient(), nullptr, &service.clientRelays);
        service.pair.start();
        ASSERT_TRUE (service.pair.waitUntilConnected());
        EXPECT_EQ (ask (*raw, 110).status, 0u);
    }

    folder.deleteRecursively();
}

// Measurement requests that come while the control application is being started launch it once;
// once the launch counts as over, the next request launches it again.
TEST_F (SoundIdLinkRequests, RequestsWhileTheControlApplicationStartsLaunchItOnce)
{
    const auto folder = createTemporaryFolder ("soundid-launch-once");
    const auto running = folder.getChildFile ("CorvaneDeviceManager.app").getChildFile ("CorvaneDeviceManager");
    ASSERT_TRUE (running.getParentDirectory().createDirectory());
    ASSERT_TRUE (folder.getChildFile ("VEXA Control.app").createDirectory());

    SoundIdService service;
    int launches = 0;
    service.soundId->setControlApplicationLauncher ([running] { return running; },
                                                    [&] (const juce::File&) { ++launches; });
    service.start (SoundIdService::flagship, false);
    auto raw = service.connectLink();

    for (int i = 0; i < 3; ++i)
        raw->send (requestOf (110));
    // Requests are handled in order: the speaker-gain reply comes after the three above.
    EXPECT_EQ (ask (*raw, 111).type, 111);
    EXPECT_EQ (launches, 1);
    EXPECT_TRUE (service.log.contains ("Client NOT present, VEXA Control.app is being started already"))
        << service.log.all();

    service.soundId->setLaunchWaitMs (0);
    raw->send (requestOf (110));
    EXPECT_EQ (ask (*raw, 111).type, 111);
    EXPECT_EQ (launches, 2);

    folder.deleteRecursively();
}

// The manager's answer handlers on the main link go with it: an answer that arrives after the
// manager is gone reaches nothing.
TEST_F (SoundIdLinkRequests, AManagerThatIsGoneLeavesNoHandlerOnTheMainLink)
{
    SoundIdService service;
    service.start (SoundIdService::flagship);
    auto raw = service.connectLink();
    ProfileDocument document;
    document.channels.push_back ({"L", -1.0, 0.5});
    EXPECT_EQ (ask (*raw, 110).status, 0u);
    EXPECT_EQ (ask (*raw, 112, document.toJson().toStdString()).status, 0u);

    auto& handlers = service.pair.getServer().getMessageHandlers();
    const auto measure = shared::messages::SoundIdMeasureMessage().getType();
    const auto import = shared::messages::SoundIdImportProfileMessage().getType();
    ASSERT_TRUE (handlers.hasHandler (measure));
    ASSERT_TRUE (handlers.hasHandler (import));

    service.soundId.reset();
    EXPECT_FALSE (handlers.hasHandler (measure));
    EXPECT_FALSE (handlers.hasHandler (import));

    answerMeasurement (service.pair.getClient(), service.pair.getServerId(), 1);
    service.answer (service.pair.getClient(), 1, 0, "ROOM", 0);
    EXPECT_TRUE (pumpPosted (4));
}

TEST_F (SoundIdLinkRequests, SpeakerGainDescribesTheTargetDevice)
{
    struct Case
    {
        const char* name;
        int devices, targetPid;
        std::vector<const char*> names; // of outputs 1, 2, ...
    };

    using S = SoundIdService;
    const std::vector<Case> cases{
        {"compact device: L, R and SUB as L, R, LFE", S::compact, S::compactPid, {"L", "R", "LFE"}},
        {"flagship",
         S::flagship,
         S::flagshipPid,
         {"L", "R", "C", "LFE", "LS", "RS", "LRS", "RRS", "LW", "RW", "LTF", "RTF", "LTM", "RTM", "LTR", "RTR"}},
        {"both: the flagship",
         S::flagship | S::compact,
         S::flagshipPid,
         {"L", "R", "C", "LFE", "LS", "RS", "LRS", "RRS", "LW", "RW", "LTF", "RTF", "LTM", "RTM", "LTR", "RTR"}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SoundIdService service;
        service.start (c.devices);
        auto state = service.state (c.targetPid);
        setParam (output (state, 0), IDs::volume, -20.0);
        setParam (output (state, 2), IDs::trim, -1.5);

        const auto value = [] (juce::ValueTree channel, const juce::String& name)
        { return shared::ValueTreeHelpers::getParameter (channel, name, true)[IDs::value]; };
        std::vector<std::pair<const char*, juce::var>> trims;

        for (size_t i = 0; i < c.names.size(); ++i)
            trims.emplace_back (c.names[i], value (output (state, (int) i + 1), IDs::trim));

        EXPECT_EQ ((double) trims[1].second, -1.5);
        auto raw = service.connectLink();
        EXPECT_EQ (textOf (ask (*raw, 111).payload),
                   speakerGain (value (output (state, 0), IDs::volume), trims).toStdString());
    }
}

TEST_F (SoundIdLinkRequests, SpeakerOutputsMissingParamsAndOtherIds)
{
    juce::ValueTree outputs (IDs::Outputs);
    auto add = [&] (int index, juce::var outputId, int type, bool withTrim)
    {
        juce::ValueTree channel (IDs::Channel);
        channel.setProperty (IDs::index, index, nullptr).setProperty (IDs::outputType, type, nullptr);

        if (!outputId.isVoid())
            channel.setProperty (IDs::outputId, outputId, nullptr);

        if (withTrim)
            channel.appendChild (juce::ValueTree (IDs::param)
                                     .setProperty (IDs::name, IDs::trim, nullptr)
                                     .setProperty (IDs::value, 1.0, nullptr),
                                 nullptr);

        outputs.appendChild (channel, nullptr);
    };

    add (0, 0, 0, true);  // the master, without "Vol": no masterVolume
    add (1, 17, 0, true); // id 17: not a speaker
    add (2, 3, 1, true);  // a headphone output
    add (3, {}, 0, true); // no outputId: taken by index 3
    add (4, 2, 0, false); // no Trim: null

    juce::ValueTree state (IDs::State);
    state.appendChild (outputs, nullptr);
    EXPECT_EQ (SoundIdTarget::speakerGainJson (state),
               "{\r\n  \"speakerOutputs\": [\r\n    {\r\n      \"name\": \"C\",\r\n      \"trim\": 1.0\r\n    },\r\n"
               "    {\r\n      \"name\": \"R\",\r\n      \"trim\": null\r\n    }\r\n  ]\r\n}");
}

TEST_F (SoundIdLinkRequests, ConnectedDevicesAndExportAbortedAreRelayed)
{
    {
        SCOPED_TRACE ("no device list attached");
        SoundIdService service;
        service.soundId->setDeviceServer (nullptr, nullptr);
        auto raw = service.connectLink();
        const auto reply = ask (*raw, 114);
        EXPECT_EQ (reply.status, 0u);
        EXPECT_EQ (textOf (reply.payload), "{\r\n  \"connectedDevices\": []\r\n}");
    }

    SoundIdService service;
    service.start (SoundIdService::flagship | SoundIdService::compact);
    auto raw = service.connectLink();
    const auto serial = service.device (SoundIdService::compactPid)[IDs::serialNumber].toString();
    juce::StringArray expected;

    for (const auto& d : service.publisher->getDevicesTree())
        expected.add ("\"" + d[IDs::serialNumber].toString() + "\"");

    EXPECT_TRUE (serial.isNotEmpty());
    EXPECT_EQ (textOf (ask (*raw, 114).payload),
               ("{\r\n  \"connectedDevices\": [\r\n    " + expected.joinIntoString (",\r\n    ") + "\r\n  ]\r\n}")
                   .toStdString());

    // 115 gets no reply; its reason is logged unchanged and the clients get an empty 112.
    raw->send (requestOf (115, "50% done %d"));
    ASSERT_TRUE (service.waitForRelays (2));
    EXPECT_EQ (service.clientRelays.relays, juce::StringArray ({"111", "112 "}));
    EXPECT_TRUE (service.log.contains ("SoundID ExportAbortedMessage msg: '50% done %d' from connection: "));
    // The link answers in order, so a reply to 115 would come before the next request's.
    EXPECT_EQ (ask (*raw, 114).type, 114);
    EXPECT_FALSE (raw->nextFrame().has_value());
}
