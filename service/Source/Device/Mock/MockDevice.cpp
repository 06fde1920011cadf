/*
 * Forms the base of the simulated devices. The constructor parses stored JSON into the device
 * tree. A subclass's init calls startMeters to create the UacMeterServer, then createMockMeters
 * once per group, then starts the timer. The timer's callback polls the server. createMockMeters
 * dereferences meterServer, so startMeters must come first.
 */
#include "Device/Mock/MockDevice.h"

#include "meters/MeterGroupDescription.h"
#include "model/TypedJson.h"

MockDevice::MockDevice (const juce::String& name, const juce::String& uid, const juce::String& json)
    : shared::Device (name, uid)
{
    tree = shared::TypedJson::parse (json);
}

MockDevice::~MockDevice()
{
    // Stops the timer before the members go, so that no callback polls a meter server being
    // destroyed.
    stopTimer();
}

juce::ValueTree MockDevice::varToValueTree (const juce::var& value)
{
    return shared::TypedJson::toValueTree (value);
}

std::vector<shared::MeterDescription> MockDevice::metersNamed (const juce::StringArray& names)
{
    std::vector<shared::MeterDescription> meters;

    for (const auto& name : names)
        meters.emplace_back (name);

    return meters;
}

void MockDevice::startMeters (corvane::network::MessageBroadcaster& broadcaster)
{
    meterServer = std::make_unique<UacMeterServer> (*this, broadcaster);
}

void MockDevice::createMockMeters (std::vector<shared::MeterDescription> meters, juce::String groupName, int maxLevel,
                                   corvane::network::MessageBroadcaster&)
{
    // At least one level is made, so an empty list does not divide by zero. Integer division gives
    // evenly falling levels: with 1000 over 3 meters the step is 333 and the levels are 1000, 667
    // and 334.
    const auto count = juce::jmax (1, (int) meters.size());
    const auto step = maxLevel / count;
    juce::Array<juce::var> levels;

    for (int i = 0; i < count; ++i)
        levels.add (maxLevel - i * step);

    // The lambda holds its own copy of the levels, so every poll reports the same fixed pattern.
    meterServer->createMeterGroup (shared::MeterGroupDescription (groupName, count, std::move (meters), -1),
                                   [levels] { return juce::var (levels); });
}

void MockDevice::timerCallback()
{
    // Guards against a timer started before startMeters has created the server.
    if (meterServer != nullptr)
        meterServer->pollingTimerCallback();
}
