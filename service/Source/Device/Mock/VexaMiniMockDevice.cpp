/*
 * Implements the compact mock, with uid "19" and its tree from embedded JSON. init creates two
 * groups of three meters, with levels falling from 32768 (32768, 21846, 10924) and from 1000, and
 * polls them 25 times a second.
 */
#include "Device/Mock/VexaMiniMockDevice.h"

#include "MockTrees.h"

VexaMiniMockDevice::VexaMiniMockDevice()
    : MockDevice ("VEXA Mini", "19",
                  juce::String::fromUTF8 (MockTrees::MockVexaMini_json, MockTrees::MockVexaMini_jsonSize))
{
}

void VexaMiniMockDevice::init (corvane::network::MessageBroadcaster& broadcaster)
{
    startMeters (broadcaster);
    createMockMeters (metersNamed ({"L", "R", "LFE"}), "Pre PPM", 32768, broadcaster);
    createMockMeters (metersNamed ({"L", "R", "SUB"}), "Post PPM", 1000, broadcaster);
    startTimerHz (25);
}
