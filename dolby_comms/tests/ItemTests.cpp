/*
 * Checks the item catalogue end to end. Every filled sample item must survive a serialize and
 * deserialize round trip through a factory-made copy. The factory's table of ids, channel counts
 * and write access must hold. IsValid, equality, defaults, channel-index sets and address parsing
 * must give the traced results. The validity test runs its cases in order against shared items, so
 * each case starts from the state the previous one left.
 */
#include "FilledItems.h"
#include "comms/Address.h"
#include "comms/Client.h"
#include "comms/Factory.h"
#include "comms/ItemConversion.h"
#include "comms/ItemSerialization.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

using namespace Dolby::Comms;
using CommsTestItems::filledItems;

TEST (Items, EveryItemRoundTripsAndItsSizeIsWhatIsWritten)
{
    for (const auto& original : filledItems())
    {
        const auto info = original->GetClassInfo();
        // Tags every failure inside the loop with the item id, since one test covers all items.
        SCOPED_TRACE (info.id);
        const size_t size = ItemSerialization::GetSerializationSize (*original);
        // The blob is prefilled with 0x55 rather than zeros, so the round trip passes only on
        // bytes Serialize actually wrote, not on a zero that happens to match a default.
        std::string blob (size, '\x55');
        ASSERT_TRUE (ItemSerialization::Serialize (*original, blob.data(), size));

        // The copy gets the same id and channel index, so before deserializing it differs from the
        // original only in the filled data.
        auto copy = Factory::Singleton().CreateItem (info.id, original->GetChannelIndex());
        ASSERT_NE (copy, nullptr);
        // Without this check the round trip could pass trivially for an item whose filled values
        // match a new item's defaults.
        EXPECT_FALSE (copy->Equals (*original)) << "the filled item should differ from a new one";
        ASSERT_TRUE (ItemSerialization::Deserialize (*copy, blob.data(), blob.size()));
        EXPECT_TRUE (copy->Equals (*original));

        // Exactly the computed size: one byte less fails on the last element.
        std::string shorter (size - 1, '\0');
        EXPECT_THROW (ItemSerialization::Serialize (*original, shorter.data(), shorter.size()), std::runtime_error);
    }
}

TEST (Items, FactoryTable)
{
    // One row per id, with channel being the requested index. expectedChannel, channelCount and
    // access are checked only when creates is true, so rows for refused ids leave them at their
    // defaults.
    struct Case
    {
        Item::Id id;
        unsigned long channel;
        bool creates;
        unsigned long expectedChannel = 0;
        unsigned long channelCount = 0;
        Item::WriteAccessType access = Item::WRITE_ACCESS_FREE;
    };
    // Single-channel items ignore the requested channel: id 1 asked for 9 and id 8 asked for 5
    // both come back on channel 0. Items with 128 channels keep it, so id 2 stays on 5 and id 4 on
    // 127. Ids 0, 9, 11 and 16 give a null item.
    const std::vector<Case> cases{
        {1, 9, true, 0, 1, Item::WRITE_ACCESS_FREE},
        {2, 5, true, 5, 128, Item::WRITE_ACCESS_EXCLUSIVE},
        {3, 0, true, 0, 1, Item::WRITE_ACCESS_EXCLUSIVE},
        {4, 127, true, 127, 128, Item::WRITE_ACCESS_EXCLUSIVE},
        {5, 0, true, 0, 1, Item::WRITE_ACCESS_SERVER_ONLY},
        {6, 0, true, 0, 128, Item::WRITE_ACCESS_EXCLUSIVE},
        {7, 0, true, 0, 1, Item::WRITE_ACCESS_FREE},
        {8, 5, true, 0, 1, Item::WRITE_ACCESS_FREE},
        {9, 0, false},
        {10, 0, true, 0, 1, Item::WRITE_ACCESS_EXCLUSIVE},
        {11, 0, false},
        {12, 0, true, 0, 1, Item::WRITE_ACCESS_SERVER_ONLY},
        {13, 2, true, 2, 128, Item::WRITE_ACCESS_SERVER_ONLY},
        {14, 0, true, 0, 128, Item::WRITE_ACCESS_SERVER_ONLY},
        {15, 0, true, 0, 1, Item::WRITE_ACCESS_FREE},
        {16, 0, false},
        {0, 0, false},
    };
    for (const auto& c : cases)
    {
        auto item = Factory::Singleton().CreateItem (c.id, c.channel);
        // ASSERT rather than EXPECT, because a null item where one was expected would otherwise be
        // dereferenced on the next lines.
        ASSERT_EQ (item != nullptr, c.creates) << c.id;
        if (!c.creates)
            continue;
        EXPECT_EQ (item->GetClassInfo().id, c.id);
        EXPECT_EQ (item->GetChannelIndex(), c.expectedChannel) << c.id;
        EXPECT_EQ (item->GetClassInfo().channelCount, c.channelCount) << c.id;
        EXPECT_EQ (item->GetClassInfo().writeAccessType, c.access) << c.id;
    }
    // These are exactly the table's 128-channel ids. Their indices run from 0 to 127, so 128
    // throws instead of being turned into 0 as on single-channel items.
    for (const Item::Id channelItem : {2ul, 4ul, 6ul, 13ul, 14ul})
        EXPECT_THROW (Factory::Singleton().CreateItem (channelItem, 128), Item::ChannelIndexOutOfRange) << channelItem;
    // Each exception's what() is its own class name.
    EXPECT_STREQ (Item::ChannelIndexOutOfRange().what(), "ChannelIndexOutOfRange");
    EXPECT_STREQ (Item::WrongType().what(), "WrongType");
}

TEST (Items, ValidityRules)
{
    MonitoringSpeakerLayout layout;
    Trims trims;
    Recording recording;
    InputChannel input;
    DynMetadataChannel object;
    struct Case
    {
        const char* name;
        std::function<bool()> valid;
        bool expected;
    };
    // The lambdas capture the items by reference and run in table order in the loop below, so each
    // case changes what later ones see; moving or removing a case changes the results after it.
    const std::vector<Case> cases{
        {"new layout", [&] { return layout.IsValid(); }, false},
        {"layout active 0 of 1",
         [&]
         {
             // With one layout, activeLayout must lie in [0, 1). Here 0 passes, while the next
             // cases set 1, which equals the count, and -1, and both fail.
             layout.availableLayouts = {"5.1"};
             layout.activeLayout = 0;
             return layout.IsValid();
         },
         true},
        {"layout active = count", [&] { return layout.activeLayout = 1, layout.IsValid(); }, false},
        {"layout active -1", [&] { return layout.activeLayout = -1, layout.IsValid(); }, false},
        {"new trims", [&] { return trims.IsValid(); }, true},
        {"trims with a fourth record", [&] { return trims.trimRecords[Trims::SpeakerConfig (5)], trims.IsValid(); },
         false},
        {"trims without configuration 4",
         [&]
         {
             // The previous case's operator[] inserted a default record for configuration 5, which
             // made the trims invalid; erasing it together with configuration 4 still leaves them
             // invalid.
             trims.trimRecords.erase (Trims::SpeakerConfig (5));
             trims.trimRecords.erase (Trims::SpeakerConfig (4));
             return trims.IsValid();
         },
         false},
        {"new recording", [&] { return recording.IsValid(); }, true},
        {"recording state 2",
         [&] { return recording.recordingState = Recording::RecordingState (2), recording.IsValid(); }, false},
        {"enabled range without start",
         [&]
         {
             // The state-2 case left recordingState at 2, which is invalid on its own. Setting 1
             // leaves the enabled range as the only reason to fail, and state 1 also carries into
             // the two cases below.
             recording.recordingState = Recording::RecordingState (1);
             Recording::BoundedRecording range;
             range.enabled = true;
             recording.boundedRecording = range;
             return recording.IsValid();
         },
         false},
        {"enabled range with end not after start",
         [&]
         {
             Recording::BoundedRecording range;
             range.enabled = true;
             // An enabled range needs its end after its start, so 10 to 10 is refused.
             range.inSamplePosition = 10ULL;
             range.outSamplePosition = 10ULL;
             recording.boundedRecording = range;
             return recording.IsValid();
         },
         false},
        {"enabled range with start only",
         [&]
         {
             Recording::BoundedRecording range;
             range.enabled = true;
             range.inSamplePosition = 10ULL;
             // A start without an end passes, so only a missing start or a non-increasing pair
             // fails here.
             recording.boundedRecording = range;
             return recording.IsValid();
         },
         true},
        {"bed input without id", [&] { return input.role = 2, input.IsValid(); }, false},
        {"bed input with id",
         [&] { return input.bedChannelId = InputChannelCommon::BedChannelId (0), input.IsValid(); }, true},
        {"new object", [&] { return object.IsValid(); }, true},
        {"object with NaN x", [&] { return object.x = std::numeric_limits<float>::quiet_NaN(), object.IsValid(); },
         false},
        {"object with infinite size",
         [&]
         {
             // Clears the NaN left by the previous case, so the infinite size alone decides the
             // result.
             object.x.Clear();
             object.size = std::numeric_limits<float>::infinity();
             return object.IsValid();
         },
         false},
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.valid(), c.expected) << c.name;
}

TEST (Items, EqualityDetails)
{
    Trims a, b;
    // Trim floats compare with a tolerance: a difference of 1e-8 is still equal, 1e-6 is not, so
    // the threshold lies between the two.
    a.trimRecords[Trims::SpeakerConfig (3)].manual.centerTrim = 0.0f;
    b.trimRecords[Trims::SpeakerConfig (3)].manual.centerTrim = 1e-8f;
    EXPECT_TRUE (a == b);
    b.trimRecords[Trims::SpeakerConfig (3)].manual.centerTrim = 1e-6f;
    EXPECT_FALSE (a == b);
    b = a;
    // After b = a, a difference in the algorithm field alone breaks equality.
    b.trimRecords[Trims::SpeakerConfig (3)].algorithm = 1;
    EXPECT_FALSE (a == b);

    // Equals compares the kind of item too, so a FrameRate and an InputSource built from the same
    // value 2 differ.
    EXPECT_FALSE (FrameRate (FrameRate::Enum (2)).Equals (InputSource (InputSource::Mode (2))));
    EXPECT_TRUE (FrameRate (FrameRate::Enum (2)).Equals (FrameRate (FrameRate::Enum (2))));
    // The channel index takes part in ==.
    EXPECT_FALSE (InputChannel (1) == InputChannel (2));

    DynMetadataChannel nan;
    nan.x = std::numeric_limits<float>::quiet_NaN();
    // A NaN field makes an item unequal even to itself, as float NaN compares unequal.
    EXPECT_FALSE (nan == nan);

    InputChannelMaster master (9);
    master.description = "M";
    // Convert carries the master's channel index and description over to an InputChannel.
    const InputChannel converted = Convert (master);
    EXPECT_EQ (converted.GetChannelIndex(), 9u);
    EXPECT_EQ (converted.description, "M");
    EXPECT_EQ (Convert (BinauralModeChannelMaster (4)).GetChannelIndex(), 4u);
}

TEST (Items, DefaultsAndChannelCountSets)
{
    const MonitoringSpeakerLayout layout;
    EXPECT_TRUE (layout.availableLayouts.empty());
    // A new layout has no active entry, marked -1, which is also why it fails IsValid above.
    EXPECT_EQ (layout.activeLayout, -1);
    EXPECT_FALSE (layout.isSwitchable);
    const Trims trims;
    EXPECT_EQ (trims.trimRecords.at (Trims::SpeakerConfig (6)).manual.heightTrimInDb, -1.5f);
    EXPECT_EQ (trims.trimRecords.at (Trims::SpeakerConfig (3)).manual.surroundTrimInDb, -3.0f);

    // Count 1 gives {0} and count 128 gives 0 to 127, while count 2 throws InvalidChannelCount.
    EXPECT_EQ (Client::AllChannelIndices (1), std::set<unsigned long>{0});
    EXPECT_EQ (Client::AllChannelIndices (128).size(), 128u);
    EXPECT_EQ (*Client::AllChannelIndices (128).rbegin(), 127u);
    EXPECT_THROW (Client::AllChannelIndices (2), Client::InvalidChannelCount);
}

TEST (Items, ParseAddress)
{
    // An address is the host, then the port after the colon. A missing colon throws a
    // std::exception; a non-numeric port throws std::invalid_argument.
    EXPECT_EQ (ParseAddress ("renderer.local:4826"), (Address{"renderer.local", 4826}));
    EXPECT_THROW (ParseAddress ("renderer.local"), std::exception);
    EXPECT_THROW (ParseAddress ("renderer.local:port"), std::invalid_argument);
    // Both conversions keep the host and replace the given port, here 1: the first with 4000, the
    // second with 4826.
    EXPECT_EQ (ConvertToCommslib2Address ({"h", 1}), (Address{"h", 4000}));
    EXPECT_EQ (ConvertToCommslib3Address ({"h", 1}), (Address{"h", 4826}));
    // Addresses that differ only in port are unequal.
    EXPECT_NE ((Address{"h", 1}), (Address{"h", 2}));
}
