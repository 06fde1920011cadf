#pragma once

#include "controller/NetworkController.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <vector>

namespace corvane::test
{
/** Hands meter frames (message 107) to a meter client without a network: a `shared::MeterClient`
    registers its frame handler on its controller's message map, and the feeder delivers each
    frame, encoded, through that map as if a service's datagram had brought it. One frame per
    call, or one every 90 ms like the flagship's service. The controller need not be started.
    Message thread. */
class MeterFeeder : private juce::Timer
{
public:
    /** The levels of one frame: one array of levels (0 to 65535) per meter group. */
    using Frame = std::vector<juce::var>;

    /** Feeds the meter clients built on this controller. */
    explicit MeterFeeder (corvane::network::NetworkController&);
    ~MeterFeeder() override;

    /** Delivers one frame now. */
    void send (juce::int64 nodeUid, int deviceKey, const Frame&);

    /** Delivers a frame from the source every 90 ms until stop(). */
    void start (juce::int64 nodeUid, int deviceKey, std::function<Frame()> source);
    void stop();

    /** A frame of groups of the given sizes, every level the same. */
    static Frame uniformFrame (const std::vector<int>& groupSizes, int level);

    static constexpr int cadenceMs = 90;

private:
    void timerCallback() override;

    corvane::network::NetworkController& controller;
    juce::int64 cadenceNodeUid = 0;
    int cadenceDeviceKey = 0;
    std::function<Frame()> frameSource;
};
} // namespace corvane::test
