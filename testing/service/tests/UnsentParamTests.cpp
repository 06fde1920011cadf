// Settings that the clients share and no device holds (the flagship's talkback source, the compact
// device's master solo indicator) take a client's edit as every other param does: a value their
// value model does not allow is constrained, a number too large for the param keeps its value, a
// number written as text is read as that number, and the param stays a number, so that a later
// edit is applied. None of these edits reaches a device.

#include "testing/service/DeviceScenario.h"

#include "model/IDs.h"

#include <vector>

namespace corvane::test
{
namespace
{
class UnsentParams : public DeviceScenario
{
protected:
    /** The plug locations (hex) of the two devices; a device's uid is its location in decimal. */
    const juce::String flagshipLocation{"1100000"}, compactLocation{"205"};
};

TEST_F (UnsentParams, AClientsEditIsConstrainedByTheParamsValueModelAndReachesNoDevice)
{
    plugAndWait ({"plug flagship e 114 " + flagshipLocation, "plug compact 13 100 " + compactLocation});
    auto client = connectClient();
    ASSERT_TRUE (client->waitForDevices (2));
    command ("journal-clear " + flagshipLocation);
    command ("journal-clear " + compactLocation);

    struct Edit
    {
        juce::var sent, kept;
    };

    struct Param
    {
        juce::String location, name;
        std::vector<Edit> edits; // in order, each after the one before was answered
    };

    // The talkback source takes 0 to 17, the solo indicator 0 or 1.
    const Param params[] = {
        {flagshipLocation, "intTlkBckSrc", {{5, 5}, {1.0e300, 5}, {-7, 0}, {"3", 3}, {17, 17}}},
        {compactLocation, "SoloAct", {{1, 1}, {1.0e300, 1}, {-7, 0}, {"3", 1}, {0, 0}}},
    };

    for (const auto& param : params)
    {
        const auto uid = juce::String (param.location.getHexValue32());
        auto mirrored =
            ServiceClient::findParam (client->getDevice (uid).getChildWithName (shared::IDs::State), param.name);
        ASSERT_TRUE (mirrored.isValid()) << param.name;

        for (const auto& edit : param.edits)
        {
            SCOPED_TRACE (param.name + " <- " + juce::JSON::toString (edit.sent, true));
            mirrored.setProperty (shared::IDs::value, edit.sent, nullptr);

            // Then the mirror holds what the service kept and sent every client.
            ASSERT_TRUE (client->passMarkerThroughService());
            EXPECT_TRUE (mirrored[shared::IDs::value].equalsWithSameType (edit.kept))
                << juce::JSON::toString (mirrored[shared::IDs::value], true);
        }
    }

    EXPECT_EQ (journalCount (flagshipLocation, "get=0"), 0);
    EXPECT_EQ (journalCount (compactLocation, "get=0"), 0);
}
} // namespace
} // namespace corvane::test
