/*
 * Builds the `Outputs` tree with a master channel and three speaker channels, creates each
 * channel's parameters, and binds each one to a vendor address in the control map. Every parameter
 * gets an onChange writer chosen by its encoding (fixed-point level, int, or low byte) and a
 * matching read-back from the control map. The master channel is wired to type 5, instance 0. The
 * speaker channels are wired to type 2, with the instance equal to the channel index minus one.
 * The value models are created once and shared by all channels that use them.
 */
#include "Device/USB/VexaMini/VexaMiniOutputControlModel.h"

#include "Device/USB/Common/CorvaneDeviceControlsManager.h"
#include "Device/USB/Common/FixedPointValue.h"
#include "Device/USB/Common/UsbDeviceInterface.h"
#include "Device/USB/Common/ValueModelDescription.h"
#include "model/IDs.h"
#include "parameters/ParameterModel.h"

namespace IDs = shared::IDs;

namespace
{
// Vendor types of the master section and the speaker outputs. The ids below are parameter ids
// within each type.
constexpr uint8_t masterType = 5;
constexpr uint8_t outputType = 2;

namespace MasterId
{
constexpr uint8_t delay = 0, mute = 1, volume = 3, dim = 7, dimAtten = 8;
}

namespace OutputId
{
// The delay switch sits far from the other output ids and is the only output control written and
// read as a single byte.
constexpr uint8_t mute = 1, trim = 2, delay = 3, solo = 4, delayEnabled = 56;
}

using FloatParameter = shared::ParameterModel<float>;
using IntParameter = shared::ParameterModel<int>;
} // namespace

// These three arrays are indexed together by channel index, so they must keep the same order and
// length as each other.
const std::array<const char*, 4> VexaMiniOutputControlModel::outputNames{"MASTER", "L", "R", "SUB"};
const std::array<int, 4> VexaMiniOutputControlModel::groupIndexes{6, 4, 4, 3};
// SUB's output id 4 is also what the constructor tests to leave solo off that channel.
const std::array<int, 4> VexaMiniOutputControlModel::OutputIds{0, 1, 2, 4};

// Both pointers are dereferenced here and captured by the writers, so they must outlive this
// object.
VexaMiniOutputControlModel::VexaMiniOutputControlModel (juce::ValueTree& parent, shared::ValueModelService& service,
                                                        CorvaneDeviceControlsManager* controlsManager,
                                                        CorvaneDeviceSynchroniser* synchroniser)
    : outputs (IDs::Outputs)
    , controls (*controlsManager, *synchroniser)
{
    // All four ranged models are registered before any channel exists, and one trim and one
    // alignment model serve all three speaker channels.
    const auto trimModel = createTrimValueModel (service);
    const auto masterDelayModel = createMasterDelayValueModel (service);
    const auto alignmentDelayModel = createAlignmentDelayValueModel (service);
    const auto dimAttenModel = createMasterDimAttenValueModel (service);
    // `Outputs` is appended to the parent first. The channels are added to it afterwards and,
    // being shared handles, appear in the parent's tree.
    parent.appendChild (outputs, nullptr);

    // These two models are looked up rather than created, so they must already be registered with
    // the service by the time this runs.
    const auto onOff = service.getValueModel (UsbDeviceInterface::onOffValueModelId);
    const auto volumeModel = service.getValueModel (UsbDeviceInterface::masterVolumeValueModelId);

    // Writers: the value as a level (× 256, 4 bytes), as the int, or as its low byte.
    const auto levelWriter = [controlsManager] (uint8_t type, uint8_t instance, uint8_t id)
    {
        // For example, with the ×256 scale, a trim of -1.5 dB is written as -384.
        return [controlsManager, type, instance, id] (float value)
        { controlsManager->setParameterValue (type, instance, id, FixedPointValue::toDevice (value)); };
    };
    const auto intWriter = [controlsManager] (uint8_t type, uint8_t instance, uint8_t id)
    {
        return [controlsManager, type, instance, id] (int value)
        { controlsManager->setParameterValue (type, instance, id, value); };
    };
    const auto byteWriter = [controlsManager] (uint8_t type, uint8_t instance, uint8_t id)
    {
        return [controlsManager, type, instance, id] (int value)
        { controlsManager->setParameterValue (type, instance, id, (uint8_t) (value & 0xFF)); };
    };

    // The writer is set before binding because binding moves the parameter away, leaving the local
    // pointer empty.
    const auto bindLevel = [&] (std::unique_ptr<FloatParameter> parameter, uint8_t type, uint8_t instance, uint8_t id,
                                VexaMiniControlMap::Read read)
    {
        parameter->onChange = levelWriter (type, instance, id);
        controls.bind (type, instance, id, std::move (parameter), std::move (read));
    };
    // Switches are written as the plain int and read back through the control map's truth read of
    // the same address.
    const auto bindSwitch = [&] (std::unique_ptr<IntParameter> parameter, uint8_t type, uint8_t instance, uint8_t id)
    {
        parameter->onChange = intWriter (type, instance, id);
        controls.bind (type, instance, id, std::move (parameter), controls.truthRead (type, instance, id));
    };

    // Index 0 is the master channel, and indexes 1 to 3 are L, R and SUB, matching the name, group
    // and id arrays.
    for (int index = 0; index < (int) outputNames.size(); ++index)
    {
        juce::ValueTree channel (IDs::Channel);
        channel.setProperty (IDs::index, index, nullptr)
            .setProperty (IDs::name, outputNames[(size_t) index], nullptr)
            .setProperty (IDs::groupIndex, groupIndexes[(size_t) index], nullptr)
            .setProperty (IDs::outputId, OutputIds[(size_t) index], nullptr)
            .setProperty (IDs::outputType, 0, nullptr);
        outputs.appendChild (channel, nullptr);

        // The master channel gets volume, mute, dim, dim attenuation and delay. It skips the
        // speaker-only controls by continuing the loop.
        if (index == 0)
        {
            constexpr uint8_t instance = 0;
            auto volume = std::make_unique<FloatParameter> (channel, volumeModel, IDs::volume);
            auto mute = std::make_unique<IntParameter> (channel, onOff, IDs::mute);
            // Published for the clients and never sent to the device (no onChange); kept so that
            // what a client writes is constrained to on or off like every other switch.
            soloActive = std::make_unique<IntParameter> (channel, onOff, IDs::soloActive);
            auto dim = std::make_unique<IntParameter> (channel, onOff, IDs::dim);
            auto dimAtten = std::make_unique<FloatParameter> (channel, dimAttenModel, IDs::dimAtten);

            // Master volume uses the service's shared master volume model, so its range comes from
            // that registration, not from this file.
            bindLevel (std::move (volume), masterType, instance, MasterId::volume,
                       controls.levelRead (masterType, instance, MasterId::volume));
            bindSwitch (std::move (mute), masterType, instance, MasterId::mute);
            bindSwitch (std::move (dim), masterType, instance, MasterId::dim);
            bindLevel (std::move (dimAtten), masterType, instance, MasterId::dimAtten,
                       controls.levelRead (masterType, instance, MasterId::dimAtten));

            // The master delay is created inline and uses the level writer and level read. So 40
            // ms goes out as 40 × 256 = 10240.
            bindLevel (std::make_unique<FloatParameter> (channel, masterDelayModel, IDs::delay), masterType, instance,
                       MasterId::delay, controls.levelRead (masterType, instance, MasterId::delay));
            continue;
        }

        // Speaker channel 1 (L) maps to instance 0, 2 (R) to 1, and 3 (SUB) to 2.
        const auto instance = (uint8_t) (index - 1);
        // Only SUB has output id 4, so L and R get a solo switch and SUB does not.
        const bool hasSolo = OutputIds[(size_t) index] != 4;

        auto trim = std::make_unique<FloatParameter> (channel, trimModel, IDs::trim);
        auto mute = std::make_unique<IntParameter> (channel, onOff, IDs::mute);

        if (hasSolo)
            bindSwitch (std::make_unique<IntParameter> (channel, onOff, IDs::solo), outputType, instance,
                        OutputId::solo);

        bindLevel (std::move (trim), outputType, instance, OutputId::trim,
                   controls.levelRead (outputType, instance, OutputId::trim));
        bindSwitch (std::move (mute), outputType, instance, OutputId::mute);

        // The alignment delay is written as a level but read through the delay read, unlike the
        // master delay, which uses the level read.
        auto delay = std::make_unique<FloatParameter> (channel, alignmentDelayModel, IDs::delay);
        auto delayEnabled = std::make_unique<IntParameter> (channel, onOff, IDs::delayEnabled);
        bindLevel (std::move (delay), outputType, instance, OutputId::delay,
                   controls.delayRead (outputType, instance, OutputId::delay));
        // Only the low byte is sent: 1 goes out as 0x01, and a value such as 257 would also send
        // 0x01.
        delayEnabled->onChange = byteWriter (outputType, instance, OutputId::delayEnabled);
        // Bound directly instead of through bindSwitch because its read is a byte read, not a
        // truth read.
        controls.bind (outputType, instance, OutputId::delayEnabled, std::move (delayEnabled),
                       controls.byteRead (outputType, instance, OutputId::delayEnabled));
    }
}

std::shared_ptr<shared::ValueModel>
VexaMiniOutputControlModel::createTrimValueModel (shared::ValueModelService& service)
{
    // Speaker trim runs from -12 to +12 dB in 0.1 dB steps and defaults to 0.
    return service.createValueModel (ValueModelDescription::range ("f", {{IDs::min, -12.0},
                                                                         {IDs::max, 12.0},
                                                                         {IDs::defaultValue, 0.0},
                                                                         {IDs::interval, 0.1},
                                                                         {IDs::displayUnit, "dB"}}));
}

std::shared_ptr<shared::ValueModel>
VexaMiniOutputControlModel::createMasterDelayValueModel (shared::ValueModelService& service)
{
    // Master delay runs from 0 to 100 ms in whole-millisecond steps.
    return service.createValueModel (ValueModelDescription::range ("f", {{IDs::min, 0.0},
                                                                         {IDs::max, 100.0},
                                                                         {IDs::defaultValue, 0.0},
                                                                         {IDs::interval, 1.0},
                                                                         {IDs::displayUnit, "mS"}}));
}

std::shared_ptr<shared::ValueModel>
VexaMiniOutputControlModel::createAlignmentDelayValueModel (shared::ValueModelService& service)
{
    // Alignment delay runs from 0 to 75 ms in 0.01 ms steps. Those steps are finer than the master
    // delay's but still whole multiples of 1/256 only where the ×256 scale happens to divide
    // evenly.
    return service.createValueModel (ValueModelDescription::range ("f", {{IDs::min, 0.0},
                                                                         {IDs::max, 75.0},
                                                                         {IDs::defaultValue, 0.0},
                                                                         {IDs::interval, 0.01},
                                                                         {IDs::displayUnit, "mS"}}));
}

std::shared_ptr<shared::ValueModel>
VexaMiniOutputControlModel::createMasterDimAttenValueModel (shared::ValueModelService& service)
{
    // Dim attenuation runs from -40 to 0 dB in 1 dB steps, defaults to -10 dB, and carries a skew
    // of 4 for the clients' controls.
    return service.createValueModel (ValueModelDescription::range ("f", {{IDs::min, -40.0},
                                                                         {IDs::max, 0.0},
                                                                         {IDs::defaultValue, -10.0},
                                                                         {IDs::interval, 1.0},
                                                                         {IDs::skew, 4.0},
                                                                         {IDs::displayUnit, "dB"}}));
}
