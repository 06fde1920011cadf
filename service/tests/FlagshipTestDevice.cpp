/*
 * Support for tests of the simulated flagship's control models: the constructor plugs the flagship
 * profile into the device list, opens it, builds the UAC audio model and a synchroniser over the
 * first extension unit with code 0. sets and gets filter the simulated device's request journal
 * down to CUR requests of one unit, optionally one selector, in one direction. drainChanges pumps
 * the synchroniser until no change report is pending. The static helpers find params in a tree and
 * convert between ints and little-endian request payloads.
 */
#include "FlagshipTestDevice.h"

#include "model/IDs.h"

namespace corvane::test
{
namespace
{
// The bRequest both journal filters match, so only CUR requests are returned.
constexpr uint8_t curRequest = 1;
} // namespace

FlagshipModelTest::FlagshipModelTest()
{
    simulated = SimulatedUacDevice::plugInto (list, SimulatedUacProfiles::flagship());
    auto* device = list.getDeviceAtIndex (0);
    EXPECT_EQ (device->open(), UacLib::ReturnStatus::success);
    audio = std::make_unique<UacLib::UsbAudioDevice> (device);
    synchroniser = std::make_unique<UacLib::UacStateSynchroniser> (audio->getExtensionUnitsWithCode (0).getFirst(), 13);
}

std::vector<SimulatedUacRequest> FlagshipModelTest::sets (uint8_t unitId, std::optional<uint8_t> selector) const
{
    SimulatedUacRequestMatch match;
    match.unitId = unitId;
    match.controlSelector = selector;
    match.bRequest = curRequest;
    match.isGet = false;
    return simulated->getJournal (match);
}

std::vector<SimulatedUacRequest> FlagshipModelTest::gets (uint8_t unitId, std::optional<uint8_t> selector) const
{
    SimulatedUacRequestMatch match;
    match.unitId = unitId;
    match.controlSelector = selector;
    match.bRequest = curRequest;
    match.isGet = true;
    return simulated->getJournal (match);
}

void FlagshipModelTest::drainChanges()
{
    // Each update reads the change register; the loop ends only once the simulated device reports
    // nothing pending.
    while (simulated->pendingChangeReports() > 0)
        synchroniser->update();
}

// occurrence is compared and then decremented for each param of that name: with occurrence 1, the
// first match sees 1 and the second sees 0 and is returned. An invalid tree is returned when none
// matches.
juce::ValueTree FlagshipModelTest::param (const juce::ValueTree& node, const juce::String& name, int occurrence)
{
    for (const auto& child : node)
        if (child.hasType (shared::IDs::param) && child[shared::IDs::name].toString() == name && occurrence-- == 0)
            return child;

    return {};
}

// A child with no index reads as 0, so it matches index 0.
juce::ValueTree FlagshipModelTest::indexed (const juce::ValueTree& node, const juce::Identifier& type, int index)
{
    for (const auto& child : node)
        if (child.hasType (type) && (int) child[shared::IDs::index] == index)
            return child;

    return {};
}

void FlagshipModelTest::clientWrites (juce::ValueTree node, const juce::var& value)
{
    // Set with no undo manager, like a write applied from the network.
    node.setProperty (shared::IDs::value, value, nullptr);
}

FlagshipModelTest::Bytes FlagshipModelTest::le (int value, int width)
{
    Bytes bytes;

    // Byte i is bits 8i..8i+7 of the value taken as unsigned: le(-2, 2) gives FE FF.
    for (int i = 0; i < width; ++i)
        bytes.push_back ((uint8_t) ((uint32_t) value >> (8 * i)));

    return bytes;
}

int FlagshipModelTest::valueOf (const SimulatedUacRequest& request)
{
    uint32_t bits = 0;
    // At most four bytes are read; any further bytes are ignored.
    const auto width = juce::jmin ((int) request.data.size(), 4);

    for (int i = 0; i < width; ++i)
        bits |= (uint32_t) request.data[(size_t) i] << (8 * i);

    const auto shift = 32 - 8 * width;
    // Sign-extends from the top byte read: data FE FF gives bits 0xFFFE, shift 16, 0xFFFE0000 as
    // int shifted back gives -2. Width 0 returns 0 and so avoids a 32-bit shift.
    return width == 0 ? 0 : (int) (bits << shift) >> shift;
}
} // namespace corvane::test
