/*
 * Checks how the UAC descriptor classes decode their fields, either from hand-written bytes
 * through make or inside a UsbAudioDevice model built over a SimulatedUacDevice. Model checks set
 * range replies or failures per unit and control on the simulated device. They then call an entity
 * and compare what it decoded, or the request recorded in the device journal. Hand-built vectors
 * follow the class-specific layout: length, descriptor type 0x24 or 0x25, subtype, id, then the
 * fields.
 */
#include "testing/uac/SimulatedUacDevice.h"
#include "testing/uac/SimulatedUacProfiles.h"
#include "uac/UsbAudioDevice.h"
#include "uas/UasGeneralEndpoint.h"
#include "uas/UasInterface.h"

#include <gtest/gtest.h>

using namespace UacLib;
using corvane::test::SimulatedUacDevice;
using corvane::test::SimulatedUacEntity;
using Bytes = std::vector<unsigned char>;

namespace
{
// Builds an entity directly over raw descriptor bytes. Without a model, values that depend on
// other units are unavailable, such as the input channel count.
template <typename Entity> Entity make (const Bytes& bytes, UsbAudioDevice* model = nullptr)
{
    return Entity (model, bytes.data(), (unsigned int) bytes.size());
}

/** A small device: an 8-channel input terminal (id 1), a clock source (id 9) and whatever the
    test adds. */
corvane::test::SimulatedUacDescription smallDevice (std::vector<SimulatedUacEntity> extra)
{
    // Terminal 1 and clock 9 are listed first so units in extra can name them as sources.
    corvane::test::SimulatedUacDescription d;
    d.productId = 0x0006;
    d.productName = "Small";
    d.entities = {SimulatedUacEntity::inputTerminal (1, "In", 8), SimulatedUacEntity::clockSource (9, "Clock")};
    d.entities.insert (d.entities.end(), extra.begin(), extra.end());
    return d;
}
} // namespace

TEST (UacEntities, ExtensionUnitFieldsMoveWithTheInputPinCount)
{
    // Two pins: bNrChannels at byte 9, bmControls at byte 15.
    const Bytes xu{17, 0x24, 0x09, 62, 0x03, 0x00, 2, 4, 5, 6, 0x3F, 0, 0, 0, 0, 0x02, 7};
    const auto unit = make<UacExtensionUnit> (xu);

    // Bytes 4 and 5 hold the little-endian code 0x0003 and byte 6 the pin count 2. So source index
    // 1 gives 5, while indexes 2 and -1 fall outside and give 0.
    EXPECT_EQ (3, unit.getExtensionCode());
    EXPECT_EQ (6, unit.getNumOutputChannels());
    EXPECT_EQ (0x3Fu, unit.getChannelConfig());
    EXPECT_EQ (5, unit.getSourceIdAtIndex (1));
    EXPECT_EQ (0, unit.getSourceIdAtIndex (2));
    EXPECT_EQ (0, unit.getSourceIdAtIndex (-1));
    // The enable control's bit pair is 0b10. "Present" reads false yet "writable" reads true, so
    // the two answers come from separate bits.
    EXPECT_FALSE (unit.getControlIsPresent (UacExtensionUnit::enableControl));
    EXPECT_TRUE (unit.getControlIsWritable (UacExtensionUnit::enableControl));
    EXPECT_EQ (7, unit.getStringDescriptorIndex());
    EXPECT_EQ (juce::String ("EXTENSION_UNIT"), unit.getSubTypeString());
    EXPECT_EQ (0u, unit.getNumInputChannels()) << "no model";
}

TEST (UacEntities, MixerCountsItsSourcesChannelsAndAddressesItsCrossings)
{
    SimulatedUacDevice device (smallDevice ({SimulatedUacEntity::mixerUnit (50, "Mix", {1, 77}, 4)}));
    UsbAudioDevice model (device.getFacade());
    auto* mixer = model.getMixerUnitAtIndex (0);
    ASSERT_NE (nullptr, mixer);

    // Input channels are summed over sources that resolve: unit 1 gives 8, and the unknown id 77
    // adds nothing.
    EXPECT_EQ (8u, mixer->getNumInputChannels()) << "id 77 names no unit";
    EXPECT_EQ (4, mixer->getNumOutputChannels());
    EXPECT_EQ (nullptr, mixer->getSourceAtIndex (1));
    EXPECT_EQ (model.getAudioUnitWithId (1), mixer->getSourceAtIndex (0));

    // Two pins and four outputs: crossing (1, 2) is control 6, bit 0x02 of byte 13.
    Bytes bytes{0, 0x24, 0x04, 50, 2, 1, 2, 4, 0x0F, 0, 0, 0, 0, 0x02, 0x00, 0, 0};
    // bLength is taken from the vector so the descriptor's own length matches the bytes given.
    bytes[0] = (unsigned char) bytes.size();
    const auto bare = make<UacMixerUnit> (bytes);
    EXPECT_EQ (6, bare.calculateMixerControlNumber (1, 2));
    EXPECT_EQ (2u, bare.getBMMixerControlLength());
    EXPECT_TRUE (bare.getMixerControlIsWritable (1, 2));
    EXPECT_FALSE (bare.getMixerControlIsWritable (1, 1));
    EXPECT_FALSE (bare.getMixerControlIsWritable (200)) << "beyond bmMixerControls";
}

TEST (UacEntities, MixerAndFeatureVolumeRangesReadTheFirstSubRange)
{
    SimulatedUacDevice device (smallDevice (
        {SimulatedUacEntity::mixerUnit (50, "Mix", {1}, 2), SimulatedUacEntity::featureUnit (12, "Vol", 1)}));
    device.open();
    UsbAudioDevice model (device.getFacade());
    // The reply has one sub-range with minimum 0x9C00, maximum 0x0000 and resolution 0x0100,
    // little-endian in 1/256 dB. 0x9C00 as signed 16-bit is -25600, giving -100 dB, and 0x0100
    // gives 1 dB.
    device.setRange (50, 1, 0, {0x01, 0x00, 0x00, 0x9C, 0x00, 0x00, 0x00, 0x01});
    device.setRange (12, 2, 0, {0x01, 0x00, 0x00, 0x9C, 0x00, 0x00, 0x00, 0x01});

    auto* mixer = model.getMixerUnitAtIndex (0);
    EXPECT_DOUBLE_EQ (-100.0, mixer->getVolumeMin());
    EXPECT_DOUBLE_EQ (0.0, mixer->getVolumeMax());
    EXPECT_DOUBLE_EQ (1.0, mixer->getVolumeResolution());
    EXPECT_EQ (nullptr, mixer->buildGetVolumeRangeRequest (7));

    UacFeatureUnit::VolumeRange range;
    ASSERT_EQ (ReturnStatus::success, model.getFeatureUnitAtIndex (0)->getVolumeRange (range));
    EXPECT_DOUBLE_EQ (-100.0, range.minimum);
    EXPECT_DOUBLE_EQ (1.0, range.resolution);

    device.failRequests (corvane::test::SimulatedUacRequestMatch::unit (12));
    // The range starts with non-zero values so the check can see that a failed request leaves it
    // as it was.
    UacFeatureUnit::VolumeRange untouched{1.0, 2.0, 3.0};
    EXPECT_NE (ReturnStatus::success, model.getFeatureUnitAtIndex (0)->getVolumeRange (untouched));
    EXPECT_DOUBLE_EQ (2.0, untouched.maximum);
}

TEST (UacEntities, FeatureUnitTakesItsChannelsFromItsSourceAndAddressesChannelPlusOne)
{
    SimulatedUacDevice device (smallDevice ({SimulatedUacEntity::featureUnit (12, "Vol", 1),
                                             SimulatedUacEntity::featureUnit (13, "On clock", 9),
                                             SimulatedUacEntity::featureUnit (14, "Loop", 14)}));
    device.open();
    UsbAudioDevice model (device.getFacade());

    auto* feature = model.getFeatureUnitAtIndex (0);
    // A feature unit copies its source's channel count. Fed by input terminal 1 it has 8; fed by
    // the clock source or by itself it gets 0.
    EXPECT_EQ (8, feature->getNumOutputChannels());
    EXPECT_EQ (0, model.getFeatureUnitAtIndex (1)->getNumOutputChannels()) << "a clock source is no audio unit";
    EXPECT_EQ (0, model.getFeatureUnitAtIndex (2)->getNumOutputChannels()) << "a unit fed by itself";
    EXPECT_TRUE (feature->getChannelControlIsWritable (7, UacFeatureUnit::volumeControl));
    // With 8 channels numbered 0 to 7, channel 8 lies past the end.
    EXPECT_FALSE (feature->getChannelControlIsPresent (8, UacFeatureUnit::muteControl)) << "past the last channel";

    feature->setVolume (0, -6.0);
    // wValue holds the control selector in its high byte and channel plus one in its low byte, so
    // volume (2) on channel 0 gives 0x0201.
    EXPECT_EQ (0x0201, device.getJournal().back().wValue);
    feature->setMute (2, true);
    bool muted = false;
    // Mute and input gain are written to the simulated device and read back from it, so each round
    // trip returns the value set.
    EXPECT_EQ (ReturnStatus::success, feature->getMute (2, muted));
    EXPECT_TRUE (muted);
    double gain = 0.0;
    feature->setInputGain (1, 12.5);
    feature->getInputGain (1, gain);
    EXPECT_DOUBLE_EQ (12.5, gain);
}

TEST (UacEntities, TerminalsClocksAndNames)
{
    // Input terminal: id 3, type 0x0101, clock 40, 8 channels, bmControls 0x0001 (copy protect
    // present) and string index 16.
    const Bytes input{17, 0x24, 0x02, 3, 0x01, 0x01, 0, 40, 8, 0xFF, 0, 0, 0, 0, 0x01, 0x00, 16};
    const auto it = make<UacInputTerminal> (input);
    EXPECT_EQ (40, it.getClockSourceId());
    EXPECT_EQ (8, it.getNumOutputChannels());
    EXPECT_EQ (16, it.getStringDescriptorIndex());
    EXPECT_TRUE (it.getControlIsPresent (UacInputTerminal::copyProtectControl));
    EXPECT_EQ (juce::String ("STREAMING"), it.getTerminalTypeString());

    // Output terminal: id 20, type 0x0301, source 15, clock 40. It reports no output channels.
    const Bytes output{12, 0x24, 0x03, 20, 0x01, 0x03, 0, 15, 40, 0, 0, 0};
    const auto ot = make<UacOutputTerminal> (output);
    EXPECT_EQ (0, ot.getNumOutputChannels());
    EXPECT_EQ (15, ot.getSourceId());
    EXPECT_EQ (40, ot.getClockSourceId());

    struct Name
    {
        uint16_t code;
        const char* name;
    };

    // Names exist only for listed codes in each family. 0x0717 has a name but the next code,
    // 0x0718, is INVALID, as are 0x0208, 0x0000 and 0x0800.
    const Name names[] = {{0x0603, "LINE_CONNECTOR"},
                          {0x0605, "SPDIF_INTERFACE"},
                          {0x0702, "EQUALISATION_NOISE"},
                          {0x0717, "OTHER_MUSICAL_INSTRUMENT"},
                          {0x01FF, "VENDOR_SPECIFIC"},
                          {0x0208, "INVALID"},
                          {0x0718, "INVALID"},
                          {0x0000, "INVALID"},
                          {0x0800, "INVALID"}};

    for (auto& n : names)
        EXPECT_EQ (juce::String (n.name), UacTerminalBase::terminalTypeToString (n.code)) << std::hex << n.code;

    EXPECT_EQ (juce::String ("INVALID"), UacDescriptor::subTypeToString (0x20));
    // A two-byte descriptor ends before its subtype byte and is named AC_DESCRIPTOR_UNDEFINED.
    EXPECT_EQ (juce::String ("AC_DESCRIPTOR_UNDEFINED"), make<UacExtensionUnit> (Bytes{2, 0x24}).getSubTypeString());
    // Masked bits are moved down to bit 0: 0x0C masked with 0x0C shifts two places to 3, and a
    // zero mask gives 0.
    EXPECT_EQ (3u, UacDescriptor::shiftBMDataToControl (0x0C, 0x0C));
    EXPECT_EQ (0u, UacDescriptor::shiftBMDataToControl (0xFF, 0));
}

TEST (UacEntities, ClockSourceAndSelectorDescriptors)
{
    // In bmAttributes 0x05, the low bits 01 make the clock internal fixed and bit 2 marks it
    // synchronised to start of frame. The 4-byte descriptor below has no attribute byte and reads
    // as EXTERNAL; only types 0 to 3 have names.
    const Bytes clock{8, 0x24, 0x0A, 41, 0x05, 0x07, 0, 3};
    const auto source = make<UacClockSource> (clock);
    EXPECT_EQ (juce::String ("INTERNAL_FIXED"), source.getClockTypeString());
    EXPECT_TRUE (source.getSyncdToStartOfFrame());
    EXPECT_EQ (juce::String ("EXTERNAL"), make<UacClockSource> (Bytes{4, 0x24, 0x0A, 41}).getClockTypeString());
    EXPECT_EQ (juce::String ("INVALID"), UacClockSource::clockTypeToString (4));

    // Selector 40 has two pins with sources 41 and 42, and bmControls 0x03 makes the selector
    // control writable. Pin index 2 is out of range and gives 0.
    const Bytes selector{9, 0x24, 0x0B, 40, 2, 41, 42, 0x03, 0};
    const auto sel = make<UacClockSelector> (selector);
    EXPECT_EQ (42, sel.getClockSourceID (1));
    EXPECT_EQ (0, sel.getClockSourceID (2));
    EXPECT_TRUE (sel.getControlIsWritable (UacClockSelector::selectorControl));

    // A non-null marker value shows that the failing call, made on a selector without a model,
    // clears the out pointer.
    UacClockSource* selected = reinterpret_cast<UacClockSource*> (1);
    EXPECT_EQ (ReturnStatus::error, sel.getSelectedClockSource (&selected));
    EXPECT_EQ (nullptr, selected);
}

TEST (UacEntities, SupportedSampleRatesReadWholeSubRanges)
{
    SimulatedUacDevice device (smallDevice ({}));
    device.open();
    UsbAudioDevice model (device.getFacade());
    auto* clock = model.getClockSourceAtIndex (0);

    auto rangeReply = [] (std::vector<std::array<uint32_t, 3>> ranges, int announced)
    {
        // Builds a range reply: a two-byte sub-range count that may disagree with what follows,
        // then each sub-range as minimum, maximum and resolution. Each value takes four
        // little-endian bytes, so each sub-range takes 12.
        Bytes bytes{(unsigned char) announced, 0};

        for (auto& r : ranges)
            for (auto v : r)
                for (int i = 0; i < 4; ++i)
                    bytes.push_back ((unsigned char) (v >> (8 * i)));

        return bytes;
    };

    juce::Array<UacClockSource::RateRange> rates;
    device.setRange (9, 1, 0, rangeReply ({{44100, 48000, 3900}, {88200, 96000, 7800}}, 2));
    ASSERT_EQ (ReturnStatus::success, clock->getSupportedSampleRates (rates));
    ASSERT_EQ (2, rates.size());
    EXPECT_TRUE ((rates[1] == UacClockSource::RateRange{88200, 96000, 7800}));

    // Announcing one of two delivered sub-ranges keeps only the first. Announcing three when only
    // one is delivered keeps just the one that is whole.
    device.setRange (9, 1, 0, rangeReply ({{44100, 48000, 3900}, {88200, 96000, 7800}}, 1));
    clock->getSupportedSampleRates (rates);
    EXPECT_EQ (1, rates.size());

    device.setRange (9, 1, 0, rangeReply ({{44100, 48000, 3900}}, 3));
    clock->getSupportedSampleRates (rates);
    EXPECT_EQ (1, rates.size()) << "only sub-ranges delivered whole count";

    device.setRange (9, 1, 0, rangeReply ({}, 0));
    clock->getSupportedSampleRates (rates);
    EXPECT_TRUE (rates.isEmpty());

    // The entry added here is still there after the failed request, so a failure does not clear
    // the list.
    rates.add ({1, 2, 3});
    device.failRequests (corvane::test::SimulatedUacRequestMatch::unit (9));
    EXPECT_NE (ReturnStatus::success, clock->getSupportedSampleRates (rates));
    EXPECT_EQ (1, rates.size());
    EXPECT_EQ (ReturnStatus::notImplemented, clock->setSampleRate (48000));
}

TEST (UacEntities, StreamingDescriptorsReadTheirFields)
{
    // AS general descriptor: terminal link 1, format type 1, bmFormats 0x00000001, 2 channels and
    // channel config 0x03.
    const Bytes general{16, 0x24, 0x01, 1, 0, 1, 1, 0, 0, 0, 2, 0x03, 0, 0, 0, 0};
    const auto asInterface = make<UasInterface> (general);
    EXPECT_EQ (2, asInterface.getNumChannels());
    EXPECT_EQ (3u, asInterface.getChannelConfig());
    EXPECT_EQ (1u, asInterface.getFormats());

    // Cut to 10 bytes, bmFormats at bytes 6 to 9 still fits, but the channel count at byte 10 and
    // the config from byte 11 do not, so both read 0.
    const auto truncated = UasInterface (nullptr, general.data(), 10);
    EXPECT_EQ (1u, truncated.getFormats());
    EXPECT_EQ (0, truncated.getNumChannels());
    EXPECT_EQ (0u, truncated.getChannelConfig());

    // Endpoint descriptor: bmAttributes 0x80 means max packets only, bmControls 0x02 makes pitch
    // writable, and lock delay 0x0010 is 16.
    const Bytes endpoint{8, 0x25, 0x01, 0x80, 0x02, 1, 0x10, 0x00};
    const auto ep = make<UasGeneralEndpoint> (endpoint);
    EXPECT_TRUE (ep.getAlwaysMaxPacketSize());
    EXPECT_TRUE (ep.getControlIsWritable (UasGeneralEndpoint::pitchControl));
    EXPECT_EQ (16, ep.getLockDelay());
}
