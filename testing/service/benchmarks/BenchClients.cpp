#include "BenchClients.h"

#include "model/IDs.h"
#include "testing/ZeroconfEnvironment.h"
#include "transport/InterprocessConnectionServer.h"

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

    // The service holds at most a few unanswered connections from one host and refuses the next;
    // a refused client comes back only after a pause, which would end up in the figures: the
    // clients start a few at a time, each group once the one before it has its trees.
    constexpr auto atOnce = (int) corvane::network::InterprocessConnectionServer::maxPendingPerHost;
    ready = true;

    for (int first = 0; ready && first < count; first += atOnce)
    {
        const auto group = clients.size();

        for (int i = first; i < juce::jmin (count, first + atOnce); ++i)
            clients.push_back (std::make_unique<ServiceClient> ("Bench client " + juce::String (i + 1), servicePid));

        for (auto i = group; i < clients.size(); ++i)
            ready = ready && clients[i]->waitForDevices (numDevices);
    }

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
