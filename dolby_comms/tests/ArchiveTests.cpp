/*
 * Checks the binary archive classes against a monitoring speaker layout. An item is sized by a
 * BinarySizeCalculator pass, written by a BinaryOutputArchive pass into a buffer of exactly that
 * size, and read back through a BinaryInputArchive. Expected bytes come from a shared byte table,
 * and the tests cover big- and little-endian output, how an empty list is written and read,
 * trailing input, and the exact text of every archive exception. The errorOf helper turns any
 * thrown std::exception into its message, so failures are compared as plain strings.
 */
#include "comms/ItemSerialization.h"
#include "comms/MonitoringSpeakerLayout.h"
#include "serialization/BinaryInputArchive.h"
#include "serialization/BinaryOutputArchive.h"
#include "serialization/BinarySizeCalculator.h"
#include "testing/renderer/RendererBytes.h"

#include <functional>
#include <gtest/gtest.h>

using namespace Dolby::Comms;
using namespace Dolby::Comms_Serialization;
namespace bytes = corvane::test::RendererBytes;

namespace
{
// A layout with two names and the second one active; its big-endian encoding is the 143-byte
// layoutBlob used throughout.
MonitoringSpeakerLayout exampleLayout()
{
    MonitoringSpeakerLayout layout;
    layout.availableLayouts = {"5.1", "7.1.4"};
    layout.activeLayout = 1;
    layout.isSwitchable = true;
    return layout;
}

// Two walks over the same item: the calculator walk gives the exact size, so the output walk
// should fill the buffer completely, and checkTermination confirms the two walks agree.
// ProcessArchive is non-const because the same walk also serves input archives, as the
// little-endian test shows, hence the const_cast on the const item.
std::string serialize (const Item& item, Endianness endianness)
{
    BinarySizeCalculator calculator;
    const_cast<Item&> (item).ProcessArchive (calculator);
    std::string blob (calculator.getSize(), '\0');
    BinaryOutputArchive archive (blob.data(), blob.size(), endianness);
    const_cast<Item&> (item).ProcessArchive (archive);
    // Throws "data left in archive" if the output walk wrote fewer bytes than the calculator
    // counted, as the "output bytes left" case shows.
    archive.checkTermination();
    return blob;
}

// Runs the action and returns the what() text of any std::exception it throws, or "no error" when
// it returns normally; exceptions of other types are not caught here.
std::string errorOf (const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const std::exception& error)
    {
        return error.what();
    }
    return "no error";
}
} // namespace

// The size calculator, a direct output archive and ItemSerialization's entry points must all agree
// on the same 143 bytes, and big-endian output must equal the shared table byte for byte.
TEST (BinaryArchive, LayoutBlobIsTheByteTable)
{
    const std::string blob = serialize (exampleLayout(), BIG_ENDIAN_ORDER);
    EXPECT_EQ (blob.size(), 143u);
    EXPECT_EQ (blob, bytes::layoutBlob());
    EXPECT_EQ (ItemSerialization::GetSerializationSize (exampleLayout()), 143u);

    // Serialize gets a buffer of exactly the calculated size; one byte less throws "out of data",
    // as the first ErrorTexts case shows.
    std::string viaEntryPoint (143, '\0');
    ItemSerialization::Serialize (exampleLayout(), viaEntryPoint.data(), viaEntryPoint.size());
    EXPECT_EQ (viaEntryPoint, blob);
}

// Byte order changes the number bytes but not the length: the 5-byte runs sampled at offsets 0, 58
// and 116 show their four-byte words in reversed order, and reading with the same
// LITTLE_ENDIAN_ORDER must give back an item equal to the original.
TEST (BinaryArchive, LittleEndianSwapsEveryNumberAndKeepsTheSize)
{
    const std::string little = serialize (exampleLayout(), LITTLE_ENDIAN_ORDER);
    ASSERT_EQ (little.size(), 143u);
    EXPECT_EQ (little.substr (0, 5), bytes::hex ("6B 17000000"));
    EXPECT_EQ (little.substr (58, 5), bytes::hex ("75 02000000"));
    EXPECT_EQ (little.substr (116, 5), bytes::hex ("69 01000000"));

    MonitoringSpeakerLayout read;
    BinaryInputArchive archive (little.data(), little.size(), LITTLE_ENDIAN_ORDER);
    read.ProcessArchive (archive);
    EXPECT_EQ (read, exampleLayout());
}

// A default layout has an empty name list, so the size entry carries 0 and no element entries
// follow; that makes the blob 36 bytes shorter than the two-name example (107 against 143).
TEST (BinaryArchive, DefaultLayoutIs107BytesWithNoElement)
{
    const std::string blob = serialize (MonitoringSpeakerLayout(), BIG_ENDIAN_ORDER);
    EXPECT_EQ (blob.size(), 107u);
    EXPECT_EQ (blob.find ("elem"), std::string::npos);
    EXPECT_NE (blob.find (std::string ("size") + bytes::hex ("75 00000000")), std::string::npos);
}

// Reading replaces rather than appends: the list, prefilled with three names, ends empty because
// the blob says zero names, and activeLayout takes the default layout's -1 from the blob.
TEST (BinaryArchive, ReadingLayoutWithNoNamesEmptiesTheList)
{
    const std::string blob = serialize (MonitoringSpeakerLayout(), BIG_ENDIAN_ORDER);
    MonitoringSpeakerLayout layout = exampleLayout();
    layout.availableLayouts.push_back ("9.1.6");
    ItemSerialization::Deserialize (layout, blob.data(), blob.size());
    EXPECT_TRUE (layout.availableLayouts.empty());
    EXPECT_EQ (layout.activeLayout, -1);
}

TEST (BinaryArchive, ValuesAndTrailingBytes)
{
    // An empty string is 's' and four zero bytes; a bool word of 2 reads as true; bytes after the
    // walk's last element are ignored.
    std::string empty;
    // The buffer starts zero-filled; the key "k" takes its first six bytes, so the empty string's
    // encoding starts at offset 6.
    char buffer[16] = {};
    BinaryOutputArchive out (buffer, sizeof (buffer), BIG_ENDIAN_ORDER);
    out.process ("k");
    out.process (empty);
    EXPECT_EQ (std::string (buffer + 6, 5), bytes::hex ("73 00000000"));

    // The key b, a bool word of 2, and then eight bytes that no read consumes. The read stops
    // after the value without complaint, and atEndOfInputArchive reports the unread rest.
    const std::string boolBlob = bytes::hex ("6B 00000001") + "b" + bytes::hex ("62 00000002") + "trailing";
    BinaryInputArchive in (boolBlob.data(), boolBlob.size(), BIG_ENDIAN_ORDER);
    bool value = false;
    in.process ("b").process (value);
    EXPECT_TRUE (value);
    EXPECT_FALSE (in.atEndOfInputArchive());
}

// Each case provokes exactly one failure and pins its message. Every archive message carries the
// namespace prefix; the ReferencedData size mismatch text does not.
TEST (BinaryArchive, ErrorTexts)
{
    const std::string blob = bytes::layoutBlob();
    const std::string prefix = "Dolby::Serialization::";
    struct Case
    {
        const char* name;
        std::function<void()> action;
        std::string text;
    };
    const std::vector<Case> cases{
        {"output one byte short",
         []
         {
             // One byte under the calculated 143, so the last write of the walk runs out of room.
             std::string shortBuffer (142, '\0');
             BinaryOutputArchive archive (shortBuffer.data(), shortBuffer.size(), BIG_ENDIAN_ORDER);
             exampleLayout().ProcessArchive (archive);
         },
         prefix + "BinaryOutputArchive out of data"},
        {"output value without key",
         []
         {
             char buffer[8];
             int value = 1;
             // A value written while no key is open is reported as a key-end pairing failure.
             BinaryOutputArchive (buffer, sizeof (buffer), BIG_ENDIAN_ORDER).process (value);
         },
         prefix + "BinaryOutputArchive key-end pairing failed (missing key)"},
        {"output key left open",
         []
         {
             char buffer[6];
             BinaryOutputArchive archive (buffer, sizeof (buffer), BIG_ENDIAN_ORDER);
             // The six-byte buffer is exactly filled by the key, so the only complaint left for
             // checkTermination is the key that has no matching end.
             archive.process ("k");
             archive.checkTermination();
         },
         prefix + "BinaryOutputArchive key-end pairing failed (missing end)"},
        {"output bytes left",
         []
         {
             char buffer[8];
             // Nothing is written, so all eight bytes are left unused.
             BinaryOutputArchive (buffer, sizeof (buffer), BIG_ENDIAN_ORDER).checkTermination();
         },
         prefix + "BinaryOutputArchive data left in archive"},
        {"input cut short",
         [&blob]
         {
             MonitoringSpeakerLayout layout;
             // Only the first 100 of the 143 bytes are offered to the reader.
             ItemSerialization::Deserialize (layout, blob.data(), 100);
         },
         prefix + "BinaryInputArchive out of data"},
        {"input u where i is expected",
         []
         {
             // The word after key i carries the u marker where an int read expects i, so the read
             // fails on type and not on length.
             const std::string data = bytes::hex ("6B 00000001") + "i" + bytes::hex ("75 00000001");
             int value;
             BinaryInputArchive (data.data(), data.size(), BIG_ENDIAN_ORDER).process ("i").process (value);
         },
         prefix + "BinaryInputArchive type mismatch"},
        {"input other item's key",
         []
         {
             // A blob whose top key names another item; the message quotes both the key found and
             // the key expected.
             const std::string data = bytes::hex ("6B 00000005") + "Trims";
             MonitoringSpeakerLayout layout;
             ItemSerialization::Deserialize (layout, data.data(), data.size());
         },
         prefix + "BinaryInputArchive key mismatch Trims vs MonitoringSpeakerLayout"},
        {"input end without key", [] { BinaryInputArchive ("", 0, BIG_ENDIAN_ORDER).end(); },
         prefix + "BinaryInputArchive key-end pairing failed (missing key)"},
        {"input key left open",
         []
         {
             const std::string data = bytes::hex ("6B 00000001") + "k";
             BinaryInputArchive archive (data.data(), data.size(), BIG_ENDIAN_ORDER);
             archive.process ("k");
             archive.checkTermination();
         },
         prefix + "BinaryInputArchive key-end pairing failed (missing end)"},
        {"input bytes left", [] { BinaryInputArchive ("x", 1, BIG_ENDIAN_ORDER).checkTermination(); },
         prefix + "BinaryInputArchive data left in archive"},
        {"referenced data of another size",
         []
         {
             // The stored block's length differs from the 3-byte target block; ReferencedData
             // requires the two sizes to match exactly.
             const std::string data = bytes::hex ("6B 00000001") + "r" + bytes::hex ("6F 00000002 AABB");
             char block[3];
             BinaryInputArchive archive (data.data(), data.size(), BIG_ENDIAN_ORDER);
             archive.process ("r").process (ReferencedData{block, sizeof (block)});
         },
         "ReferencedData size mismatch"},
        {"string length beyond the data",
         []
         {
             // A key whose length word far exceeds the single byte that follows must fail with out
             // of data.
             const std::string data = bytes::hex ("6B FFFFFFFF") + "k";
             BinaryInputArchive (data.data(), data.size(), BIG_ENDIAN_ORDER).process ("k");
         },
         prefix + "BinaryInputArchive out of data"},
    };
    // The case name is streamed into the failure message, so a failing line tells which case it
    // was.
    for (const auto& c : cases)
        EXPECT_EQ (errorOf (c.action), c.text) << c.name;
}

// Every prefix from 0 to 142 bytes must fail in the same way, so no cut point yields a partial
// item or any other error.
TEST (BinaryArchive, BlobCutAnywhereFailsWithOutOfData)
{
    const std::string blob = bytes::layoutBlob();
    for (std::size_t length = 0; length < blob.size(); ++length)
    {
        MonitoringSpeakerLayout layout;
        EXPECT_EQ (errorOf ([&] { ItemSerialization::Deserialize (layout, blob.data(), length); }),
                   "Dolby::Serialization::BinaryInputArchive out of data")
            << length;
    }
}
