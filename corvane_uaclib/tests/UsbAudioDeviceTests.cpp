/*
 * Checks that UsbAudioDevice builds its model of a device's audio-control units from the
 * configuration bytes a SimulatedUacDevice serves. Full simulated profiles are checked unit by
 * unit against names, channel counts, unit kinds and extension codes. Hand-built blocks, assembled
 * from the small byte helpers below, probe two things: how the walk is bounded by the header's
 * wTotalLength, and how it copes with zero-length, overrunning, short or missing descriptors. Each
 * test sets up the simulated device first and only then constructs the model from its facade, so
 * the model sees the bytes set before it.
 */
#include "testing/uac/SimulatedUacDevice.h"
#include "testing/uac/SimulatedUacProfiles.h"
#include "uac/UsbAudioDevice.h"

#include <gtest/gtest.h>

using namespace UacLib;
using corvane::test::SimulatedUacDevice;
using corvane::test::SimulatedUacProfiles;
using Bytes = std::vector<uint8_t>;

namespace
{
// One row of expected data: the unit id to look up, its string descriptor at index 0, and its
// output channel count.
struct UnitExpectation
{
    uint8_t id;
    const char* name;
    int channels;
};

// Each failing check prints the row's id, so a failure names its unit. ASSERT_NE returns from this
// helper only: the remaining rows are skipped, but the calling test goes on.
void expectUnits (SimulatedUacDevice& device, UsbAudioDevice& model, std::initializer_list<UnitExpectation> units)
{
    for (auto& expected : units)
    {
        auto* unit = model.getAudioUnitWithId (expected.id);
        ASSERT_NE (nullptr, unit) << (int) expected.id;
        EXPECT_EQ (expected.id, unit->getId());
        EXPECT_EQ (expected.channels, unit->getNumOutputChannels()) << (int) expected.id;
        EXPECT_EQ (juce::String (expected.name), unit->getStringDescriptorString (0)) << (int) expected.id;
    }

    juce::ignoreUnused (device);
}

// Configuration descriptor header. join overwrites its bytes 2 and 3 with the block's size, so its
// wTotalLength spans everything joined; every block here starts with it.
const Bytes configuration{9, 2, 0, 0, 1, 1, 0, 0x80, 50};
// Audio-control interface descriptor (class 1, subclass 1) that precedes the class-specific
// descriptors in each hand-built block.
const Bytes controlInterface{9, 4, 0, 0, 0, 1, 1, 0x20, 0};

// Class-specific header whose wTotalLength, stored little-endian in bytes 6 and 7, bounds the unit
// walk; for example, 300 becomes the bytes 0x2C, 0x01.
Bytes header (uint16_t totalLength)
{
    return {9, 0x24, 0x01, 0x00, 0x02, 0x08, (uint8_t) (totalLength & 0xFF), (uint8_t) (totalLength >> 8), 0};
}

// A 15-byte extension unit with no input pins and two channels; the extension code goes
// little-endian into bytes 4 and 5, after the unit id.
Bytes extensionUnit (uint8_t id, uint16_t code)
{
    return {15, 0x24, 0x09, id, (uint8_t) (code & 0xFF), (uint8_t) (code >> 8), 0, 2, 3, 0, 0, 0, 0, 0x03, 0};
}

// Concatenates the parts in order, then stamps the total size into bytes 2 and 3, the
// configuration's wTotalLength. Configuration, interface and header(9) give 27, so the bytes are
// 27, 0.
Bytes join (std::initializer_list<Bytes> parts)
{
    Bytes all;

    for (auto& part : parts)
        all.insert (all.end(), part.begin(), part.end());

    all[2] = (uint8_t) (all.size() & 0xFF);
    all[3] = (uint8_t) (all.size() >> 8);
    return all;
}
} // namespace

TEST (UsbAudioDevice, FlagshipUnitTreeParses)
{
    SimulatedUacDevice device (SimulatedUacProfiles::flagship());
    device.open();
    UsbAudioDevice model (device.getFacade());

    ASSERT_NE (nullptr, model.getHeader());
    // The header's release number reads 0x0200 for this profile.
    EXPECT_EQ (0x0200, model.getHeader()->getAdcReleaseNumber());
    expectUnits (device, model,
                 {{12, "Mixer Buses", 6},
                  {14, "DSP Input", 16},
                  {15, "Output Control", 18},
                  {51, "DSP Router", 16},
                  {54, "Output Router", 20},
                  {58, "Input Control", 18},
                  {63, "AES Router", 16},
                  {70, "Solo", 18},
                  {71, "Mixer", 6}});

    // Unit 71 is modelled as an extension unit with 24 inputs against its 6 outputs, while unit 12
    // is a feature unit. getAudioUnitWithId returns a common base that dynamic_cast narrows.
    auto* mixer = dynamic_cast<UacExtensionUnit*> (model.getAudioUnitWithId (71));
    ASSERT_NE (nullptr, mixer);
    EXPECT_EQ (24u, mixer->getNumInputChannels());
    EXPECT_NE (nullptr, dynamic_cast<UacFeatureUnit*> (model.getAudioUnitWithId (12)));

    struct Code
    {
        uint16_t code;
        uint8_t firstUnit;
    };

    // Each of these extension codes matches exactly one unit in the flagship profile, and that
    // unit's id is the profile's named constant.
    for (auto c :
         {Code{0, SimulatedUacProfiles::flagshipSystemUnit}, Code{3, SimulatedUacProfiles::flagshipRoomCorrectionUnit},
          Code{4, SimulatedUacProfiles::flagshipProfileSlotUnit},
          Code{6, SimulatedUacProfiles::flagshipProfileManagerUnit}})
    {
        const auto units = model.getExtensionUnitsWithCode (c.code);
        ASSERT_EQ (1, units.size()) << c.code;
        EXPECT_EQ (c.firstUnit, units[0]->getId());
    }

    ASSERT_EQ (1, model.getNumClockSelectors());
    ASSERT_EQ (5, model.getNumClockSources());
    const char* clockNames[] = {"Internal", "ADAT", "S/PDIF", "Word Clock", "AoIP"};

    // Clock sources are expected in the selector's pin order: source index n has the id the
    // selector lists for pin n, and its string descriptor gives the matching name.
    for (unsigned int pin = 0; pin < 5; ++pin)
    {
        auto* source = model.getClockSourceAtIndex (pin);
        EXPECT_EQ (source->getId(), model.getClockSelectorAtIndex (0)->getClockSourceID (pin));
        EXPECT_EQ (juce::String (clockNames[pin]), source->getStringDescriptorString (0));
    }

    EXPECT_EQ (4, model.getNumInputTerminals());
    EXPECT_EQ (3, model.getNumOutputTerminals());
    // The flagship's mixer is unit 71, an extension unit, so no standard mixer unit is counted.
    EXPECT_EQ (0, model.getNumMixerUnits());
    EXPECT_TRUE (UsbAudioDevice::isUsbAudioDevice (device.getFacade()));
}

TEST (UsbAudioDevice, DaxUnitTreesMatchTheirMeterLayouts)
{
    // One row per product id: the standard mixer unit's input and output channel counts, and the
    // output channels of units 58 and 59.
    struct Model
    {
        uint16_t productId;
        unsigned int mixerInputs;
        int mixerOutputs;
        int inputs;
        int outputs;
    };

    // Three product ids, each simulated with its own dax profile; every check prints the product
    // id, so a failure names its model.
    for (auto m : {Model{0x0006, 6, 4, 2, 2}, Model{0x0007, 10, 6, 4, 4}, Model{0x000A, 34, 34, 8, 8}})
    {
        SimulatedUacDevice device (SimulatedUacProfiles::dax (m.productId));
        device.open();
        UsbAudioDevice model (device.getFacade());

        auto* mixer = model.getMixerUnitAtIndex (0);
        ASSERT_NE (nullptr, mixer) << m.productId;
        EXPECT_EQ (m.mixerInputs, mixer->getNumInputChannels()) << m.productId;
        EXPECT_EQ (m.mixerOutputs, mixer->getNumOutputChannels()) << m.productId;
        EXPECT_EQ (m.inputs, model.getAudioUnitWithId (58)->getNumOutputChannels()) << m.productId;
        EXPECT_EQ (m.outputs, model.getAudioUnitWithId (59)->getNumOutputChannels()) << m.productId;
        // The second argument is a unit id: unit 62 carries code 0 and is named "System". Unit 58
        // exists, yet this lookup returns null for it, so both the code and the id must match.
        ASSERT_NE (nullptr, model.getExtensionUnitWithCode (0, 62)) << m.productId;
        EXPECT_EQ (nullptr, model.getExtensionUnitWithCode (0, 58));
        EXPECT_EQ (juce::String ("System"), model.getExtensionUnitWithCode (0, 62)->getStringDescriptorString (0));
        EXPECT_EQ (m.productId, device.getFacade()->getPid());
    }
}

TEST (UsbAudioDevice, TheWalkCoversExactlyTheAudioControlBlock)
{
    // A selector unit counts toward wTotalLength without becoming an object; the extension
    // unit after the block (a streaming descriptor in disguise) is not parsed.
    const Bytes selectorUnit{8, 0x24, 0x05, 30, 1, 1, 0x03, 0};
    // wTotalLength is 9 + 15 + 8 + 15 = 47, which ends exactly after unit 61. Unit 99 therefore
    // sits past the audio-control block, even though the configuration's own length covers it.
    const auto block = join ({configuration, controlInterface, header (9 + 15 + 8 + 15), extensionUnit (60, 0),
                              selectorUnit, extensionUnit (61, 0), extensionUnit (99, 0)});

    SimulatedUacDevice device (SimulatedUacProfiles::flagship());
    // These bytes replace the profile's configuration before the model is built; the device is not
    // opened here.
    device.setConfigurationBytes (block);
    UsbAudioDevice model (device.getFacade());

    // Units come back in descriptor order, 60 before 61.
    const auto units = model.getExtensionUnitsWithCode (0);
    ASSERT_EQ (2, units.size());
    EXPECT_EQ (60, units[0]->getId());
    EXPECT_EQ (61, units[1]->getId());
    EXPECT_EQ (units[1], model.getExtensionUnitWithCode (0, 61));
    EXPECT_EQ (nullptr, model.getAudioUnitWithId (99));
    // Unit 30 was the selector unit: it counts toward the length but has no object, so no lookup
    // finds it.
    EXPECT_EQ (nullptr, model.getAudioUnitWithId (30));
}

TEST (UsbAudioDevice, MalformedBlocksGiveEmptyOrPartialModels)
{
    // name labels failures; extensionUnits is the expected extension-unit count, and header says
    // whether a header object should exist.
    struct Case
    {
        const char* name;
        Bytes bytes;
        int extensionUnits;
        bool header;
    };

    // What each case expects: header(9) covers only itself. A header claiming length zero is
    // dropped along with every unit after it. Without a header, nothing is parsed. A zero bLength
    // stops the walk after unit 60. A 40-byte claim with only 4 bytes left is skipped. A
    // configuration bLength of 20 in 5 bytes, or no bytes at all, gives nothing.
    const Case cases[] = {
        {"header alone", join ({configuration, controlInterface, header (9)}), 0, true},
        {"wTotalLength zero", join ({configuration, controlInterface, header (0), extensionUnit (60, 0)}), 0, false},
        {"no header", join ({configuration, controlInterface, extensionUnit (60, 0)}), 0, false},
        {"zero-length descriptor ends the walk",
         join ({configuration, controlInterface, header (100), extensionUnit (60, 0), Bytes{0, 0x24, 9},
                extensionUnit (61, 0)}),
         1, true},
        {"overrunning descriptor is ignored",
         join ({configuration, controlInterface, header (100), extensionUnit (60, 0), Bytes{40, 0x24, 9, 61}}), 1,
         true},
        {"configuration longer than the block", Bytes{20, 2, 9, 0, 1}, 0, false},
        {"empty block", Bytes{}, 0, false},
    };

    for (auto& c : cases)
    {
        SimulatedUacDevice device (SimulatedUacProfiles::flagship());
        device.setConfigurationBytes (c.bytes);
        UsbAudioDevice model (device.getFacade());
        EXPECT_EQ (c.extensionUnits, model.getNumExtensionUnits()) << c.name;
        EXPECT_EQ (c.header, model.getHeader() != nullptr) << c.name;
    }

    // A model built on a null device is empty: lookups return null or an empty array, and
    // isUsbAudioDevice rejects a null device.
    UsbAudioDevice nothing (nullptr);
    EXPECT_EQ (nullptr, nothing.getAudioUnitWithId (0));
    EXPECT_TRUE (nothing.getExtensionUnitsWithCode (0).isEmpty());
    EXPECT_FALSE (UsbAudioDevice::isUsbAudioDevice (static_cast<UsbDevice*> (nullptr)));
}

TEST (UsbAudioDevice, ShortUnitsHaveIdZero)
{
    // Three bytes hold only bLength, type and subtype, yet header(12) = 9 + 3 takes them in; the
    // missing unit id and extension code read as zero.
    const Bytes shortUnit{3, 0x24, 0x09};
    SimulatedUacDevice device (SimulatedUacProfiles::flagship());
    device.setConfigurationBytes (join ({configuration, controlInterface, header (12), shortUnit}));
    UsbAudioDevice model (device.getFacade());

    ASSERT_EQ (1, model.getNumExtensionUnits());
    EXPECT_EQ (model.getExtensionUnitAtIndex (0), model.getAudioUnitWithId (0));
    EXPECT_EQ (0, model.getExtensionUnitAtIndex (0)->getExtensionCode());
    // Index 1 is past the single unit and returns null.
    EXPECT_EQ (nullptr, model.getExtensionUnitAtIndex (1));
}
