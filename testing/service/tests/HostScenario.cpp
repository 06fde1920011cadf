/*
 * Implements the scenario fixture's helpers around a running host process and a single control
 * client. They plug simulated devices through host commands, find devices by uid in the client's
 * mirror, send commands by the device's key, read device journals, and pump the message loop until
 * a condition holds. connectClient creates the client on its first call, and both restartHost and
 * teardown drop it. When a test has failed, teardown adds the host's exit status and excerpts of
 * its log.
 */
#include "HostScenario.h"

#include "model/IDs.h"
#include "testing/MessagePump.h"

namespace corvane::test
{
void HostScenario::TearDown()
{
    // The client is released before the host's state is inspected and before the base teardown
    // runs.
    client.reset();

    if (HasFailure() && host != nullptr)
    {
        auto& process = host->getProcess();

        if (process.hasExited())
            ADD_FAILURE() << "the host ended with code " << process.getExitCode() << ", signal "
                          << process.getTerminatingSignal();

        const auto log = sandbox.getLog();
        // Matching "rror" and "xception" catches both capitalised and lower-case forms; the report
        // shows at most 20 matching lines, taken from index 0.
        auto errors = log.linesContaining ("rror");
        errors.addArray (log.linesContaining ("xception"));
        ADD_FAILURE() << "errors in the host's log:\n" << errors.joinIntoString ("\n", 0, 20);
        const auto lines = log.newestLines();
        // Only the last 40 lines are shown; jmax keeps the start at 0 when the log is shorter.
        ADD_FAILURE() << "the host's log ends:\n" << lines.joinIntoString ("\n", juce::jmax (0, lines.size() - 40));
    }

    HostTest::TearDown();
}

bool HostScenario::restartHost()
{
    // The old client is dropped here, so a later connectClient connects a new one to the new host.
    client.reset();
    host = std::make_unique<HostProcess> (sandbox);
    return host->isReady();
}

juce::String HostScenario::plug (const juce::String& family, const juce::String& productIdHex,
                                 const juce::String& releaseHex, const juce::String& locationHex)
{
    const auto published =
        plugAndWaitForPublication ("plug " + family + " " + productIdHex + " " + releaseHex + " " + locationHex);
    EXPECT_TRUE (published) << family << " at " << locationHex << " was never published";

    // Entries are compared with the lower-cased argument, so "1A" matches an entry whose location
    // is "1a"; an empty uid comes back when the reply is not an array or no entry matches.
    if (const auto list = host->send ("devices").json(); list.isArray())
        for (const auto& entry : *list.getArray())
            if (entry["location"].toString() == locationHex.toLowerCase())
                return entry["uid"].toString();

    return {};
}

bool HostScenario::connectClient (int devices)
{
    // Only the first call connects; later calls reuse the client and just wait for the new count.
    if (client == nullptr)
        client = HostTest::connectClient ("Scenario client");

    return client->waitForDevices (devices);
}

juce::ValueTree HostScenario::device (const juce::String& uid) const
{
    return client != nullptr ? client->getDevice (uid) : juce::ValueTree();
}

int HostScenario::keyOf (const juce::String& uid) const
{
    // With no client or an unknown uid the tree is invalid, and its void key casts to 0.
    return (int) device (uid)[shared::IDs::key];
}

bool HostScenario::sendCommand (const juce::String& uid, int id, const juce::var& value)
{
    return client != nullptr && client->sendCommand (id, keyOf (uid), value);
}

juce::Array<juce::var> HostScenario::journal (const juce::String& locationHex, const juce::String& filter)
{
    const auto entries = host->send ("journal " + locationHex + (filter.isEmpty() ? "" : " " + filter)).json();
    return entries.isArray() ? *entries.getArray() : juce::Array<juce::var>();
}

bool HostScenario::waitFor (const std::function<bool()>& condition, int timeoutMs)
{
    return pumpUntil (condition, timeoutMs);
}

juce::var HostScenario::awaitAlert()
{
    juce::var alert;
    waitFor (
        [&]
        {
            // The host is asked again on every poll; after a timeout the last reply is not an
            // object, so void is returned.
            alert = host->send ("alert").json();
            return alert.isObject();
        });
    return alert.isObject() ? alert : juce::var();
}

bool HostScenario::waitForRequests (const juce::String& locationHex, const juce::String& filter, int count)
{
    return waitFor ([&] { return journal (locationHex, filter).size() >= count; });
}

bool HostScenario::waitForValue (const std::function<juce::ValueTree()>& find, const juce::var& value)
{
    return waitFor (
        [&]
        {
            const auto node = find();
            return node.isValid() && node[shared::IDs::value] == value;
        });
}

juce::ValueTree HostScenario::childWithIndex (const juce::ValueTree& parent, const juce::Identifier& type, int index)
{
    // An invalid tree is returned when no child matches.
    for (const auto& child : parent)
        if (child.hasType (type) && (int) child[shared::IDs::index] == index)
            return child;

    return {};
}

juce::File HostScenario::serviceDataFolder() const
{
    return sandbox.getHome().getChildFile (".config/Application Support/Corvane/CorvaneDeviceManager");
}
} // namespace corvane::test
