#pragma once

#include "meters/MeterClient.h"

#include <juce_data_structures/juce_data_structures.h>

/** The meter registration that the mixer's strips and mix list share: a listener of one meter
    group of the device above a `Mixer` tree. Message thread. */
namespace MixerMeterBinding
{
/** Takes the listener off the client, then, when the `Node` above the mixer has a "uid" and the
    `Device` above it a "key", gives the listener that identity and adds it again. Otherwise the
    identity goes back to -1 and the listener stays off. Returns whether it was added. */
bool bind (shared::MeterClient& client, shared::MeterClient::Listener& listener, const juce::ValueTree& mixer);
} // namespace MixerMeterBinding
