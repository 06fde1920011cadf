/*
 * Points one meter listener at the node and device that hold a mixer tree, and keeps the listener
 * registered only while both identities exist.
 */
#include "MixerMeterBinding.h"

#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"

namespace MixerMeterBinding
{
bool bind (shared::MeterClient& client, shared::MeterClient::Listener& listener, const juce::ValueTree& mixer)
{
    namespace IDs = shared::IDs;
    // Removing first means a repeated bind never leaves the listener added twice or under an old
    // identity.
    client.removeListener (&listener);

    const auto node = shared::ValueTreeHelpers::getParentOfType (mixer, IDs::Node);
    const auto device = shared::ValueTreeHelpers::getParentOfType (mixer, IDs::Device);

    if (!node.hasProperty (IDs::uid) || !device.hasProperty (IDs::key))
    {
        listener.nodeUid = -1;
        listener.deviceKey = -1;
        return false;
    }

    listener.nodeUid = (juce::int64) node[IDs::uid];
    listener.deviceKey = (int) device[IDs::key];
    client.addListener (&listener);
    return true;
}
} // namespace MixerMeterBinding
