#pragma once

// A listening SoundID link controller on 127.0.0.1 whose handlers record every message of the
// six types, with the connection events, and raw clients that connect to it.

#include "SoundId/ConnectedDevicesMessage.h"
#include "SoundId/EncryptedProfileMessage.h"
#include "SoundId/ExportAbortedMessage.h"
#include "SoundId/MeasurementSetupMessage.h"
#include "SoundId/NetworkController.h"
#include "SoundId/ProfileMessage.h"
#include "SoundId/SpeakerGainMessage.h"
#include "testing/MessagePump.h"
#include "testing/soundid/RawSoundIdClient.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Corvane::VexaSoundId::test
{
using corvane::test::pumpUntil;
using corvane::test::soundid::Bytes;
using corvane::test::soundid::RawSoundIdClient;

/** One handled message: a copy of it, and whether its handler ran on the message thread. */
struct Handled
{
    std::shared_ptr<VexaSoundIdBaseMessage> message;
    bool onMessageThread = false;

    template <typename T> const T& as() const { return dynamic_cast<const T&> (*message); }
};

class LinkFixture
{
public:
    LinkFixture()
    {
        controller.onConnectionAccepted = [this] (int id) { accepted.push_back (id); };
        controller.onConnectionClosed = [this] (int id) { closed.push_back (id); };
        record<MeasurementSetupMessage>();
        record<SpeakerGainMessage>();
        record<ProfileMessage>();
        record<EncryptedProfileMessage>();
        record<ConnectedDevicesMessage>();
        record<ExportAbortedMessage>();
        EXPECT_TRUE (controller.start ("127.0.0.1"));
    }

    int port() const { return controller.getBoundPort(); }

    /** A raw client connected and accepted (its id is accepted.back()). */
    std::unique_ptr<RawSoundIdClient> connect()
    {
        const auto before = accepted.size();
        auto client = std::make_unique<RawSoundIdClient> (port());
        EXPECT_TRUE (client->isConnected());
        EXPECT_TRUE (pumpUntil ([&] { return accepted.size() == before + 1; }));
        return client;
    }

    /** Waits for the next frame at the client. */
    static std::optional<Bytes> awaitFrame (RawSoundIdClient& client)
    {
        std::optional<Bytes> frame;
        pumpUntil ([&] { return (frame = client.nextFrame()).has_value(); });
        return frame;
    }

    NetworkController controller{"SoundIdNetController", 1048576, true};
    std::vector<int> accepted, closed;
    std::vector<Handled> handled;

private:
    template <typename T> void record()
    {
        controller.getMessageHandlers().registerMessageHandler<T> (
            [this] (const T& message)
            {
                handled.push_back (
                    {std::make_shared<T> (message), juce::MessageManager::getInstance()->isThisTheMessageThread()});
            });
    }
};
} // namespace Corvane::VexaSoundId::test
