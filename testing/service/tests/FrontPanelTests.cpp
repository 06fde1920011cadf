// A change made at the device itself (a UAC device's front panel with its change-register report,
// a compact device's change queue) reaches every client as a change record (105), and the service
// does not write it back to the device.

#include "testing/service/HostTest.h"

#include "model/IDs.h"
#include "testing/MessagePump.h"

namespace corvane::test
{
namespace
{
using namespace shared;

/** One family's device and the output volume the test turns. */
struct Family
{
    const char* name;
    const char* plug;
    const char* location;
    const char* parameter;
    bool compact;
};

const Family families[] = {{"flagship", "plug flagship e 114 1100000", "1100000", "Vol", false},
                           {"Dax", "plug dax 6 100 1200000", "1200000", "Volume", false},
                           {"compact", "plug compact 13 100 205", "205", "Vol", true}};

class FrontPanel : public HostTest
{
protected:
    static juce::ValueTree volumeAt (ServiceClient& client, const Family& family)
    {
        const auto device = client.getDevice (juce::String (juce::String (family.location).getHexValue32()));
        const auto outputs = device.getChildWithName (IDs::State).getChildWithName ("Outputs");
        return ServiceClient::findParam (outputs, family.parameter);
    }

    /** The value writes the device received since its journal was cleared. */
    juce::Array<juce::var> writes (const Family& family)
    {
        const auto list = command (juce::String ("journal ") + family.location + " get=0 request=1").json();
        return list.isArray() ? *list.getArray() : juce::Array<juce::var>();
    }

    /** The control line that makes the device itself hold the bytes of a write it received, and
        report the change as it would when turned at its front panel. */
    static juce::String deviceChange (const Family& family, const juce::var& write)
    {
        const auto data = write["data"].toString();

        if (family.compact)
            return juce::String ("compact-change ") + family.location + " " + write["type"].toString() + " " +
                   write["instance"].toString() + " " + write["parameter"].toString() + " " + data;

        juce::MemoryBlock bytes;
        bytes.loadFromHexString (data);
        juce::int64 value = 0;

        for (size_t i = bytes.getSize(); i-- > 0;)
            value = (value << 8) | (juce::uint8) bytes[i];

        // Sign-extend from the control's width.
        const auto bits = 8 * (int) bytes.getSize();
        value = (value ^ ((juce::int64) 1 << (bits - 1))) - ((juce::int64) 1 << (bits - 1));

        return juce::String ("front-panel ") + family.location + " " + write["unit"].toString() + " " +
               write["cs"].toString() + " " + write["ch"].toString() + " " + juce::String (value) + " " +
               juce::String ((int) bytes.getSize());
    }

    static bool receivedValue (const ServiceClient& client, const juce::ValueTree& volume, double value)
    {
        for (const auto& message : client.receivedOfType (105))
            for (const auto& record : message.propertyRecords (client.getServiceTree(), IDs::value, volume))
                if ((double) record.value == value)
                    return true;

        return false;
    }
};

TEST_F (FrontPanel, AChangeAtTheDeviceReachesEveryClientAndIsNotWrittenBack)
{
    for (const auto& family : families)
        ASSERT_TRUE (plugAndWaitForPublication (family.plug)) << family.name;

    auto a = connectClient ("A");
    auto b = connectClient ("B");
    ASSERT_TRUE (waitForDevices ({a.get(), b.get()}, 3));

    for (const auto& family : families)
    {
        SCOPED_TRACE (family.name);
        auto volumeAtA = volumeAt (*a, family);
        const auto volumeAtB = volumeAt (*b, family);
        ASSERT_TRUE (volumeAtA.isValid() && volumeAtB.isValid())
            << "devices at A: " << a->getDevices().getNumChildren() << ", host: " << host->send ("devices").describe()
            << ", A connected: " << (int) a->isConnected() << ", events: "
            << juce::StringArray (a->getEvents().events.data(), (int) a->getEvents().events.size())
                   .joinIntoString (" ");

        // The bytes the device holds for -20 dB, learnt from the service's own write; then the
        // client moves it elsewhere.
        command (juce::String ("journal-clear ") + family.location);
        volumeAtA.setProperty (IDs::value, -20.0, nullptr);
        ASSERT_TRUE (pumpUntil ([&] { return writes (family).size() == 1; }, generousWaitMs));
        const auto minus20 = writes (family)[0];
        volumeAtA.setProperty (IDs::value, -30.0, nullptr);
        ASSERT_TRUE (pumpUntil ([&] { return (double) volumeAtB[IDs::value] == -30.0 && writes (family).size() == 2; },
                                generousWaitMs));

        // Turned back to -20 dB at the device.
        command (juce::String ("journal-clear ") + family.location);
        a->clearReceived();
        b->clearReceived();
        command (deviceChange (family, minus20));

        EXPECT_TRUE (
            pumpUntil ([&] { return receivedValue (*a, volumeAtA, -20.0) && receivedValue (*b, volumeAtB, -20.0); },
                       generousWaitMs));
        EXPECT_EQ ((double) volumeAtA[IDs::value], -20.0);
        EXPECT_EQ ((double) volumeAtB[IDs::value], -20.0);
        // A write-back would come from the service's handling of the change or of a client's
        // echo of it: both are done once a marker from each client has come back.
        ASSERT_TRUE (passMarkers ({a.get(), b.get()}));
        EXPECT_EQ (writes (family).size(), 0) << juce::JSON::toString (writes (family), true);
    }
}
} // namespace

} // namespace corvane::test
