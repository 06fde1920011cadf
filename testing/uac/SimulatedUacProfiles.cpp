/*
 * Builds ready-made device descriptions for tests: the flagship, the three Dax models, and two Dax
 * variants made by editing a fresh Dax description. Each builder sets the identity fields and the
 * change-register unit and selector. It also builds an ordered entity list whose source ids wire
 * clocks, terminals and units into a graph. An id used as a source should name an entity in the
 * same list, so the variants rewire or recode entities after they change that list.
 */
#include "testing/uac/SimulatedUacProfiles.h"

#include <algorithm>

namespace corvane::test
{
namespace
{
using Entity = SimulatedUacEntity;

// USB terminal type codes used by the terminal entities below; usbStreaming has the same value as
// the entity struct's default terminal type.
constexpr uint16_t usbStreaming = 0x0101;
constexpr uint16_t microphone = 0x0201;
constexpr uint16_t speaker = 0x0301;
constexpr uint16_t headphones = 0x0302;
constexpr uint16_t digitalInterface = 0x0602;
constexpr uint16_t adatLightpipe = 0x0608;
} // namespace

SimulatedUacDescription SimulatedUacProfiles::flagship()
{
    SimulatedUacDescription d;
    d.productId = flagshipProductId;
    d.releaseNumber = 0x0114;
    d.productName = "Corvane VEXA";
    d.locationId = 0x01100000;
    d.changeRegisterUnit = flagshipSystemUnit;
    d.changeRegisterSelector = 13;

    // Clock sources come first, and every terminal is clocked by the one clock selector, which
    // lists all five sources. The mixer extension unit 71 draws from DAW Mix, Mic and Optical, so
    // it takes 6 + 2 + 16 = 24 input channels. Its 6 outputs feed the Mixer Buses feature unit,
    // which feeds Headphones. System is the first extension unit in the list and holds the change
    // register on selector 13.
    d.entities = {
        Entity::clockSource (41, "Internal", 0x03),
        Entity::clockSource (42, "ADAT", 0x00),
        Entity::clockSource (43, "S/PDIF", 0x00),
        Entity::clockSource (44, "Word Clock", 0x00),
        Entity::clockSource (45, "AoIP", 0x00),
        Entity::clockSelector (flagshipClockSelector, "Clock Selector", {41, 42, 43, 44, 45}),

        Entity::inputTerminal (1, "DAW", 16, usbStreaming, flagshipClockSelector),
        Entity::inputTerminal (2, "Mic", 2, microphone, flagshipClockSelector),
        Entity::inputTerminal (3, "Optical", 16, adatLightpipe, flagshipClockSelector),
        Entity::inputTerminal (4, "DAW Mix", 6, usbStreaming, flagshipClockSelector),

        Entity::extensionUnit (flagshipSystemUnit, "System", 0, 1),
        Entity::extensionUnit (58, "Input Control", 1, 18, {2}),
        Entity::extensionUnit (14, "DSP Input", 2, 16, {1}),
        Entity::extensionUnit (51, "DSP Router", 7, 16, {14}),
        Entity::extensionUnit (flagshipRoomCorrectionUnit, "Room Correction", 3, 16, {51}),
        Entity::extensionUnit (15, "Output Control", 5, 18, {flagshipRoomCorrectionUnit}),
        Entity::extensionUnit (70, "Solo", 10, 18, {15}),
        Entity::extensionUnit (54, "Output Router", 8, 20, {70}),
        Entity::extensionUnit (63, "AES Router", 9, 16, {14}),
        Entity::extensionUnit (71, "Mixer", 11, 6, {4, 2, 3}),
        Entity::featureUnit (12, "Mixer Buses", 71),
        Entity::extensionUnit (flagshipProfileSlotUnit, "Profile Slots", 4, 32),
        Entity::extensionUnit (flagshipProfileManagerUnit, "Profile Manager", 6, 1),

        Entity::outputTerminal (20, "Speakers", 54, speaker, flagshipClockSelector),
        Entity::outputTerminal (21, "AES Out", 63, digitalInterface, flagshipClockSelector),
        Entity::outputTerminal (22, "Headphones", 12, headphones, flagshipClockSelector),
    };

    return d;
}

SimulatedUacDescription SimulatedUacProfiles::dax (uint16_t productId)
{
    // Per-model channel counts and the third input group's terminal type and name. Any product id
    // other than 0x000A or 0x0007, not only 0x0006, falls through to the two-channel model's
    // counts.
    struct Counts
    {
        uint8_t mics, daw, third, mixerOutputs, outputs;
        uint16_t thirdType;
        const char* thirdName;
        const char* product;
    };

    // Mixer inputs and outputs match the model's meter names: 0x0006 six inputs (2 mics, 2 DAW,
    // 2 loopback) and four outputs; 0x0007 ten and six; 0x000A thirty-four each.
    const Counts counts = productId == 0x000A   ? Counts{8, 10, 16, 34, 8, digitalInterface, "Digital", "Corvane Dax 8"}
                          : productId == 0x0007 ? Counts{4, 4, 2, 6, 4, usbStreaming, "Loopback", "Corvane Dax 4"}
                                                : Counts{2, 2, 2, 4, 2, usbStreaming, "Loopback", "Corvane Dax 2"};

    SimulatedUacDescription d;
    d.productId = productId;
    d.releaseNumber = 0x0100;
    d.productName = counts.product;
    d.locationId = 0x02100000;
    d.changeRegisterUnit = daxChangeRegisterUnit;
    d.changeRegisterSelector = 6;

    // The mixer's sources are unit 58 (counts.mics channels), the DAW terminal and the third
    // terminal. For 0x0007 that gives 4 + 4 + 2 = 10 inputs and 6 outputs into unit 59. Every
    // terminal uses the single internal clock source.
    d.entities = {
        Entity::clockSource (41, "Internal", 0x03),
        Entity::inputTerminal (1, "Mic", counts.mics, microphone, 41),
        Entity::inputTerminal (2, "DAW", counts.daw, usbStreaming, 41),
        Entity::inputTerminal (3, counts.thirdName, counts.third, counts.thirdType, 41),
        Entity::extensionUnit (58, "Inputs", 1, counts.mics, {1}),
        Entity::mixerUnit (daxMixerUnit, "Mixer", {58, 2, 3}, counts.mixerOutputs),
        Entity::extensionUnit (59, "Outputs", 2, counts.outputs, {daxMixerUnit}),
        Entity::extensionUnit (daxChangeRegisterUnit, "System", 0, 1),
        Entity::outputTerminal (20, "Outputs", 59, speaker, 41),
    };

    return d;
}
SimulatedUacDescription SimulatedUacProfiles::daxWithoutMixer (uint16_t productId)
{
    auto d = dax (productId);
    auto& entities = d.entities;
    // Removes the mixer by its id; unit 59 still lists it as its source until the loop below runs.
    entities.erase (std::remove_if (entities.begin(), entities.end(),
                                    [] (const SimulatedUacEntity& e) { return e.id == daxMixerUnit; }),
                    entities.end());

    // Points unit 59 straight at unit 58, so no entity names a source that has left the list. The
    // DAW and third-group terminals are then left with no consumer.
    for (auto& entity : entities)
        if (entity.id == 59)
            entity.sources = {58};

    return d;
}

SimulatedUacDescription SimulatedUacProfiles::daxWithoutChangeRegister (uint16_t productId)
{
    auto d = dax (productId);
    // Zeroes both change-register fields. The loop below recodes unit 62 from 0 to 5, so after
    // this no extension unit in the list carries code 0.
    d.changeRegisterUnit = 0;
    d.changeRegisterSelector = 0;

    for (auto& entity : d.entities)
        if (entity.id == daxChangeRegisterUnit)
            entity.extensionCode = 5;

    return d;
}
} // namespace corvane::test
