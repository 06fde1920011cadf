#pragma once

#include "Device/USB/Common/UacMeterServer.h"
#include "devices/Device.h"
#include "devices/MessageBroadcaster.h"
#include "meters/MeterDescription.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

/** A simulated device: its tree is a fixed tree stored as JSON in the ValueTree layout, and its
    meters report a fixed pattern of levels. */
class MockDevice : public shared::Device, protected juce::Timer
{
public:
    /** Builds the device from the JSON text; text that does not parse leaves an invalid tree. */
    MockDevice (const juce::String& name, const juce::String& uid, const juce::String& json);
    ~MockDevice() override;

    /** Creates the meter server and the meter groups and starts the meters. */
    virtual void init (corvane::network::MessageBroadcaster& broadcaster) = 0;

    /** A {"type", "properties", "children"} object as a tree; anything else an invalid tree. */
    static juce::ValueTree varToValueTree (const juce::var& value);

    /** The device's meter server, null before init. */
    UacMeterServer* getMeterServer() const noexcept { return meterServer.get(); }

protected:
    /** A group whose levels fall evenly from maxLevel over its meters. */
    void createMockMeters (std::vector<shared::MeterDescription> meters, juce::String groupName, int maxLevel,
                           corvane::network::MessageBroadcaster& broadcaster);

    /** Meter descriptions with these names. */
    static std::vector<shared::MeterDescription> metersNamed (const juce::StringArray& names);

    /** Creates the meter server (replacing any earlier one). */
    void startMeters (corvane::network::MessageBroadcaster& broadcaster);

    /** Drives the meter server; the meters are sent on every ninth call. */
    void timerCallback() override;

private:
    std::unique_ptr<UacMeterServer> meterServer;
};
