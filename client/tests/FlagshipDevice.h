#pragma once

#include "model/IDs.h"
#include "testing/gui/DeviceTreeBuilder.h"

namespace corvane::test
{
/** A flagship's `Device` tree as the client's mirror holds it. Its `Node` stays alive for the
    rest of the test process, as a mirror's does, so the device keeps its ancestors. */
inline juce::ValueTree makeFlagshipDevice (const DeviceTreeOptions& options = {})
{
    static juce::Array<juce::ValueTree> nodes;
    nodes.add (DeviceTreeBuilder::build (DeviceTreeBuilder::Model::flagship, options));
    return nodes.getLast().getChildWithName (shared::IDs::Devices).getChildWithName (shared::IDs::Device);
}
} // namespace corvane::test
