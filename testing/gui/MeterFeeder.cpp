/*
 * Encodes meter frames as message 107 and pushes them straight into the controller's message
 * handlers, once per send call or on a timer every cadenceMs. start stores the node, device and
 * frame source that each timer tick reuses; stop and the destructor halt the timer. uniformFrame
 * builds frames of constant levels.
 */
#include "MeterFeeder.h"

#include "core/NetworkMessage.h"
#include "core/NetworkStream.h"
#include "messages/MeterDataMessage.h"

namespace corvane::test
{
MeterFeeder::MeterFeeder (corvane::network::NetworkController& controllerToFeed)
    : controller (controllerToFeed)
{
}

MeterFeeder::~MeterFeeder()
{
    stopTimer();
}

void MeterFeeder::send (juce::int64 nodeUid, int deviceKey, const Frame& groups)
{
    shared::messages::MeterDataMessage<107> frame;
    frame.nodeUid = nodeUid;
    frame.deviceKey = deviceKey;
    frame.values = groups;

    // A 1 << 20 byte buffer holds the encoded frame; after serialising, size is cut to the written
    // length so the reader sees only the encoded bytes.
    corvane::network::NetworkMessage buffer (1 << 20);
    auto out = corvane::network::NetworkStream::forWriting (buffer);
    frame.serialise (out);
    buffer.size = (std::uint32_t) out.getWrittenSize();
    auto in = corvane::network::NetworkStream::forReading (buffer);
    controller.getMessageHandlers().handleMessage (in);
}

void MeterFeeder::start (juce::int64 nodeUid, int deviceKey, std::function<Frame()> source)
{
    cadenceNodeUid = nodeUid;
    cadenceDeviceKey = deviceKey;
    frameSource = std::move (source);
    // Calling start again replaces node, device and source and restarts the 90 ms period.
    startTimer (cadenceMs);
}

void MeterFeeder::stop()
{
    stopTimer();
}

void MeterFeeder::timerCallback()
{
    // With no source set, a tick sends nothing.
    if (frameSource)
        send (cadenceNodeUid, cadenceDeviceKey, frameSource());
}

MeterFeeder::Frame MeterFeeder::uniformFrame (const std::vector<int>& groupSizes, int level)
{
    Frame frame;

    // Example: groupSizes {2, 3} and level 100 give [[100, 100], [100, 100, 100]]; a size of 0
    // gives an empty group.
    for (auto size : groupSizes)
    {
        juce::Array<juce::var> levels;

        for (int i = 0; i < size; ++i)
            levels.add (level);

        frame.push_back (levels);
    }

    return frame;
}
} // namespace corvane::test
