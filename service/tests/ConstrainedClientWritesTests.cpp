// Every value a client writes passes its value model before a model acts on it. That moves a few
// edge cases away from what a plain conversion of the written value would send; this table keeps
// them as they are.

#include "FlagshipTestDevice.h"

#include "Device/USB/Common/PresetManager.h"
#include "Device/USB/Vex/VexOutputControlModel.h"
#include "Device/USB/Vex/VexProfileManager.h"
#include "commands/CommandManager.h"
#include "devices/Device.h"
#include "model/IDs.h"
#include "testing/TemporaryHome.h"
#include "testing/uac/SimulatedProfileUnits.h"

#include <cstring>

using namespace corvane::test;
namespace IDs = shared::IDs;

namespace
{
// The flagship's output unit and the volume control selector that lastVolumeSent searches for.
constexpr uint8_t outputUnit = 15;
constexpr uint8_t volumeSelector = 2;
// The profile unit ids come from the simulated flagship profile, so SimulatedProfileUnits answers
// the same units the profile manager talks to.
constexpr uint8_t managerUnit = SimulatedUacProfiles::flagshipProfileManagerUnit;
constexpr uint8_t slotUnit = SimulatedUacProfiles::flagshipProfileSlotUnit;
constexpr uint8_t nameSelector = 6;

/** The flagship's output model and profile manager over the simulated device, in a device tree
    with presets in a temporary home. */
class ConstrainedClientWrites : public FlagshipModelTest
{
protected:
    ConstrainedClientWrites()
    {
        profiles = std::make_unique<SimulatedProfileUnits> (*simulated, managerUnit, slotUnit);
        // Requests to the profile units go to the simulated profile handler, not to the generic
        // UAC simulation.
        simulated->setCustomHandler ([this] (UacLib::UsbRequest& r) { return profiles->handle (r); });

        // All 32 slots get a valid name, so the rename row starts from a known slot 4.
        for (int slot = 0; slot < 32; ++slot)
            profiles->setSlot (slot, "ROOM " + juce::String (slot), slot, 0, 1, 0);

        device.tree.setProperty (IDs::key, 7, nullptr);
        device.tree.appendChild (state, nullptr);
        // The output model writes through the fixture's synchroniser, so its SET CUR requests land
        // in the journal that sets() reads.
        outputs =
            std::make_unique<VexOutputControlModel> (unit (outputUnit), nullptr, state, service, synchroniser.get());
        profileManager = std::make_unique<VexProfileManager> (audio->getExtensionUnitsWithCode (6).getFirst(),
                                                              audio->getExtensionUnitsWithCode (4).getFirst(), device,
                                                              state, service, &commands, nullptr);
        // Presets are read from and written to a folder under the temporary home set up by the
        // home member.
        presets = std::make_unique<PresetManager> (device.tree);
    }

    juce::ValueTree output (int index) const
    {
        return indexed (state.getChildWithName (IDs::Outputs), IDs::Channel, index);
    }

    /** The value of the last SET CUR of the output unit's volume on that channel. */
    juce::String lastVolumeSent (int channel) const
    {
        // If the channel has no SET CUR, the result stays "nothing". Otherwise the loop keeps the
        // last matching request.
        juce::String found = "nothing";

        for (const auto& request : sets (outputUnit, volumeSelector))
            if (request.channel() == channel)
                found = juce::String (valueOf (request));

        return found;
    }

    /** The text of a NUL-terminated name as the device receives it. */
    static juce::String textOf (const std::vector<uint8_t>& bytes)
    {
        const auto* text = reinterpret_cast<const char*> (bytes.data());
        // strnlen stops at the end of the buffer, so a name without a NUL is still read safely to
        // its last byte.
        return juce::String::fromUTF8 (text, (int) strnlen (text, bytes.size()));
    }

    /** A preset file holding one output param with a value its model does not allow. */
    void storePreset (const juce::String& name, int channel, const juce::String& paramName, const juce::var& value)
    {
        // The stored tree nests Device, State, Outputs, a Channel carrying its index, and one
        // param with its name and value, which is the shape loadPreset is expected to read.
        juce::ValueTree stored (IDs::Device);
        juce::ValueTree storedState (IDs::State);
        juce::ValueTree storedOutputs (IDs::Outputs);
        juce::ValueTree storedChannel (IDs::Channel);
        storedChannel.setProperty (IDs::index, channel, nullptr);
        storedChannel.appendChild (juce::ValueTree (IDs::param)
                                       .setProperty (IDs::name, paramName, nullptr)
                                       .setProperty (IDs::value, value, nullptr),
                                   nullptr);
        storedOutputs.appendChild (storedChannel, nullptr);
        storedState.appendChild (storedOutputs, nullptr);
        stored.appendChild (storedState, nullptr);

        // The preset folder may not exist yet in a fresh temporary home.
        presets->getPresetFolder().createDirectory();
        juce::FileOutputStream out (presets->getPresetFolder().getChildFile (name + PresetManager::fileExtension));
        stored.writeToStream (out);
    }

    ScopedTemporaryHome home;
    std::unique_ptr<SimulatedProfileUnits> profiles;
    corvane::network::MessageClientMap map;
    shared::CommandManager commands{map};
    shared::Device device{"VEXA", "1"};
    std::unique_ptr<VexOutputControlModel> outputs;
    std::unique_ptr<VexProfileManager> profileManager;
    std::unique_ptr<PresetManager> presets;
};

TEST_F (ConstrainedClientWrites, WrittenValuesReachTheDeviceAsTheirValueModelsHaveThem)
{
    const struct
    {
        const char* name;
        std::function<juce::String()> run;
        juce::String expected;
    } rows[] = {
        {"a trim of -0.05 dB snaps to the 0.1 dB grid before it is encoded (x 256)",
         [this]
         {
             // -0.05 snaps to -0.1, and -0.1 × 256 = -25.6, which rounds to -26. A plain
             // conversion of -0.05 would send -13 instead.
             clientWrites (param (output (3), IDs::trim), -0.05);
             return lastVolumeSent (3);
         },
         "-26"},
        {"a headphone volume of -37.6 dB is sent as the code of -38 dB",
         [this]
         {
             clientWrites (param (output (18), IDs::volume), -37.6);
             return lastVolumeSent (18);
         },
         "217"},
        {"a preset value outside its value model is constrained on load",
         [this]
         {
             // 40 dB is above the trim's range and is constrained to 12.0 dB, which is sent as 12
             // × 256 = 3072.
             storePreset ("Too Hot", 5, IDs::trim, 40.0);
             EXPECT_TRUE (presets->loadPreset ("Too Hot"));
             return param (output (5), IDs::trim)[IDs::value].toString() + " dB, sent " + lastVolumeSent (5);
         },
         "12.0 dB, sent 3072"},
        {"a profile rename drops the characters a name may not hold and is cut to 31 characters first",
         [this]
         {
             auto slot = state.getChildWithName (IDs::Profiles).getChildWithProperty (IDs::index, 4);
             // The 43-character name is cut to its first 31 characters, "mix_[room]^two with a
             // name long". Dropping _, [, ] and ^ then leaves 27 characters, which come out in
             // upper case.
             clientWrites (param (slot, IDs::ProfileName), "mix_[room]^two with a name longer than fits");
             const auto written = sets (slotUnit, nameSelector);
             return param (slot, IDs::ProfileName)[IDs::value].toString() + ", sent " +
                    (written.empty() ? juce::String ("nothing") : textOf (written.back().data));
         },
         "MIXROOMTWO WITH A NAME LONG, sent MIXROOMTWO WITH A NAME LONG"},
    };

    for (const auto& row : rows)
        EXPECT_EQ (row.run(), row.expected) << row.name;
}
} // namespace
