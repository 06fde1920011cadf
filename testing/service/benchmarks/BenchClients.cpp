#include "BenchClients.h"

#include "model/IDs.h"
#include "testing/ZeroconfEnvironment.h"

namespace corvane::test
{
namespace
{
/** The first tree of that type below `tree`, depth first. */
juce::ValueTree findTree (const juce::ValueTree& tree, const juce::Identifier& type)
{
    for (const auto& child : tree)
    {
        if (child.hasType (type))
            return child;

        if (auto found = findTree (child, type); found.isValid())
            return found;
    }

    return {};
}
} // namespace

BenchClients::BenchClients (int count, pid_t servicePid, int numDevices)
{
    problem = zeroconfUnavailableReason();

    if (problem.isNotEmpty())
        return;

    for (int i = 0; i < count; ++i)
        clients.push_back (std::make_unique<ServiceClient> ("Bench client " + juce::String (i + 1), servicePid));

    ready = true;

    for (auto& client : clients)
        ready = ready && client->waitForDevices (numDevices);

    if (!ready)
        problem = "a client did not get the tree";
}

juce::ValueTree BenchClients::masterMute (const ServiceClient& client, const juce::String& flagshipUid)
{
    // The master is the first channel of the outputs.
    const auto outputs = findTree (client.getDevice (flagshipUid), shared::IDs::Outputs);
    return ServiceClient::findParam (outputs.getChild (0), shared::IDs::mute);
}
} // namespace corvane::test
