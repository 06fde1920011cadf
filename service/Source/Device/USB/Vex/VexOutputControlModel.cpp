/*
 * Builds an "Outputs" tree with one channel node per output (master, speakers, then headphones)
 * and binds their parameters to two units: the output unit for volume, trim, mute, dim and delay,
 * and the solo unit for solo. Each parameter's onChange writes to the device. Each parameter is
 * stored in controls under its unit id, selector and channel, so handleOutputChange and
 * handleSoloChange can route the synchroniser's reports back to it. Both directions convert values
 * the same way: decibels as device fixed point, headphone volume through a lookup table, and the
 * delay switch inverted to the device's bypass flag. Either unit may be null, which leaves its
 * parameters in the tree with no device link.
 */
#include "Device/USB/Vex/VexOutputControlModel.h"

#include "Device/USB/Common/ControlKey.h"
#include "Device/USB/Common/FixedPointValue.h"
#include "Device/USB/Common/UacControlReader.h"
#include "Device/USB/Common/UsbDeviceInterface.h"
#include "Device/USB/Common/UsbErrorLog.h"
#include "Device/USB/Common/ValueModelDescription.h"
#include "model/IDs.h"
#include "model/LUTs.h"
#include "model/OutputIds.h"
#include "parameters/ParameterModel.h"
#include "polling/UacStateSynchroniser.h"
#include "uac/UacAudioUnitBase.h"

#include <algorithm>
#include <cmath>

namespace IDs = shared::IDs;
namespace OutputIds = shared::OutputIds;

namespace
{
// Control selectors: the output unit takes all of them except soloSelector, which is read and
// written on the solo unit.
enum Selector : uint8_t
{
    muteSelector = 1,
    volumeSelector = 2,
    delaySelector = 8,
    dimSelector = 10,
    dimAttenSelector = 11,
    delayBypassSelector = 40,
    soloSelector = 6
};

// Display names indexed by channel, built once on first call. Its 19 entries are read one per
// channel by the constructor, so this list and groupIndexes must stay in channel order.
const juce::StringArray& outputNames()
{
    static const juce::StringArray names{"MASTER", "L",   "R",   "C",   "SUB", "LS",  "RS",  "LRS", "RRS", "LW",
                                         "RW",     "LTF", "RTF", "LTM", "RTM", "LTR", "RTR", "HP1", "HP2"};
    return names;
}

/** Each channel's speaker group; L and R belong to the fronts and to the stereo pair. */
const std::vector<juce::var>& groupIndexes()
{
    // Built once, with one entry per channel appended in the same order as outputNames, from
    // MASTER through the two headphones.
    static const std::vector<juce::var> groups = []
    {
        using namespace OutputIds;
        const juce::var stereoPair (juce::Array<juce::var>{(int) FRONTS, (int) STEREO});
        std::vector<juce::var> table{(int) MASTER_GROUP, stereoPair, stereoPair, (int) FRONTS, (int) SUBS};

        // Adds one SIDES entry for each id from LS to RW inclusive, so the count follows the
        // OutputIds values.
        for (int i = LS; i <= RW; ++i)
            table.emplace_back ((int) SIDES);

        for (int i = LTF; i <= RTR; ++i)
            table.emplace_back ((int) HEIGHTS);

        table.emplace_back ((int) HEADPHONES);
        table.emplace_back ((int) HEADPHONES);
        return table;
    }();

    return groups;
}

// Keeps only the low 16 bits and reads bit 15 as the sign, so raw 0x0000F600 becomes -2560 before
// conversion; speaker volume and dim attenuation are decoded this way.
float lowWordDecibels (int raw)
{
    return FixedPointValue::fromDevice ((int16_t) (raw & 0xFFFF));
}
} // namespace

// Value models are fetched or created once in the constructor and shared by every channel that
// needs them, so each range is registered only once.
struct VexOutputControlModel::Models
{
    std::shared_ptr<shared::ValueModel> onOff, volume, trim, masterDelay, alignmentDelay, dimAtten, headphone;
};

VexOutputControlModel::VexOutputControlModel (UacLib::UacAudioUnitBase* outputControlUnit,
                                              UacLib::UacAudioUnitBase* soloControlUnit, juce::ValueTree& parent,
                                              shared::ValueModelService& service,
                                              UacLib::UacStateSynchroniser* synchroniser)
    : outputs (IDs::Outputs)
    , outputUnit (outputControlUnit)
    , soloUnit (soloControlUnit)
    , outputUnitId (outputControlUnit != nullptr ? outputControlUnit->getId() : 0)
    , soloUnitId (soloControlUnit != nullptr ? soloControlUnit->getId() : 0)
{
    Models models;
    models.trim = createTrimValueModel (service);
    models.masterDelay = createMasterDelayValueModel (service);
    models.alignmentDelay = createAlignmentDelayValueModel (service);
    models.dimAtten = createMasterDimAttenValueModel (service);
    models.headphone = createHeadphoneAttenuationValueModel (service);

    parent.appendChild (outputs, nullptr);
    // On/off and master volume reuse models already registered under fixed ids rather than
    // creating new ones.
    models.onOff = service.getValueModel (UsbDeviceInterface::onOffValueModelId);
    models.volume = service.getValueModel (UsbDeviceInterface::masterVolumeValueModelId);

    for (int index = 0; index < numChannels; ++index)
    {
        juce::ValueTree channel (IDs::Channel);
        // Headphones get outputId -1, and every other channel uses its own index.
        channel.setProperty (IDs::index, index, nullptr)
            .setProperty (IDs::name, outputNames()[index], nullptr)
            .setProperty (IDs::groupIndex, groupIndexes()[(size_t) index], nullptr)
            .setProperty (IDs::outputId, index < firstHeadphone ? index : -1, nullptr);
        outputs.appendChild (channel, nullptr);

        // The master channel gets no outputType property; only speakers (0) and headphones (1) do.
        if (index == OutputIds::MASTER)
        {
            addMasterParameters (channel, models);
        }
        else if (index < firstHeadphone)
        {
            channel.setProperty (IDs::outputType, 0, nullptr);
            addSpeakerParameters (channel, index, models);
        }
        else
        {
            channel.setProperty (IDs::outputType, 1, nullptr);
            addHeadphoneParameters (channel, index, models);
        }
    }

    // Registers each selector for every channel; combinations without a parameter are dropped by
    // the lookup in handleOutputChange.
    if (outputUnit != nullptr && synchroniser != nullptr)
        synchroniser->addStateChangeHandler (
            outputUnitId, numChannels,
            {muteSelector, volumeSelector, delaySelector, dimSelector, dimAttenSelector, delayBypassSelector},
            [this] (UacLib::UacUnitControlId id) { handleOutputChange (id); });

    // The solo unit is watched separately over numSoloChannels channels and only for soloSelector.
    if (soloUnit != nullptr && synchroniser != nullptr)
        synchroniser->addStateChangeHandler (soloUnitId, numSoloChannels, {soloSelector},
                                             [this] (UacLib::UacUnitControlId id) { handleSoloChange (id); });
}

VexOutputControlModel::~VexOutputControlModel() = default;

std::shared_ptr<shared::ValueModel> VexOutputControlModel::createTrimValueModel (shared::ValueModelService& service)
{
    return service.createValueModel (ValueModelDescription::range ("f", {{IDs::min, -12.0},
                                                                         {IDs::max, 12.0},
                                                                         {IDs::defaultValue, 0.0},
                                                                         {IDs::interval, 0.1},
                                                                         {IDs::displayUnit, juce::String ("dB")}}));
}

std::shared_ptr<shared::ValueModel>
VexOutputControlModel::createMasterDelayValueModel (shared::ValueModelService& service)
{
    return service.createValueModel (ValueModelDescription::range ("f", {{IDs::min, 0.0},
                                                                         {IDs::max, 100.0},
                                                                         {IDs::defaultValue, 0.0},
                                                                         {IDs::interval, 1.0},
                                                                         {IDs::displayUnit, juce::String ("mS")}}));
}

std::shared_ptr<shared::ValueModel>
VexOutputControlModel::createAlignmentDelayValueModel (shared::ValueModelService& service)
{
    return service.createValueModel (ValueModelDescription::range ("f", {{IDs::min, 0.0},
                                                                         {IDs::max, 75.0},
                                                                         {IDs::defaultValue, 0.0},
                                                                         {IDs::interval, 0.01},
                                                                         {IDs::displayUnit, juce::String ("mS")}}));
}

std::shared_ptr<shared::ValueModel>
VexOutputControlModel::createMasterDimAttenValueModel (shared::ValueModelService& service)
{
    return service.createValueModel (ValueModelDescription::range ("f", {{IDs::min, -40.0},
                                                                         {IDs::max, 0.0},
                                                                         {IDs::defaultValue, -10.0},
                                                                         {IDs::interval, 1.0},
                                                                         {IDs::skew, 4.0},
                                                                         {IDs::displayUnit, juce::String ("dB")}}));
}

std::shared_ptr<shared::ValueModel>
VexOutputControlModel::createHeadphoneAttenuationValueModel (shared::ValueModelService& service)
{
    return service.createValueModel (ValueModelDescription::range ("f", {{IDs::min, -100.0},
                                                                         {IDs::max, 0.0},
                                                                         {IDs::defaultValue, -100.0},
                                                                         {IDs::interval, 1.0},
                                                                         {IDs::skew, 2.5},
                                                                         {IDs::displayUnit, juce::String ("dB")}}));
}

// NaN maps to -100. Otherwise the value is clamped to -100..0 and truncated toward zero, giving a
// table index from 0 to 100. Example: -12.7 dB truncates to -12, which is index 88, and -0.4 dB
// truncates to 0, which is index 100.
int VexOutputControlModel::headphoneVolumeCode (float db) noexcept
{
    const auto whole = std::isnan (db) ? -100.0f : std::trunc (juce::jlimit (-100.0f, 0.0f, db));
    return shared::LUTs::outputVolumeValues[(size_t) ((int) whole + 100)];
}

void VexOutputControlModel::addOutputParameter (std::unique_ptr<shared::ParameterModelBase> parameter, uint8_t selector,
                                                int channel)
{
    controls[ControlKey::uac (outputUnitId, selector, (uint16_t) channel)] = std::move (parameter);
}

void VexOutputControlModel::addSoloParameter (std::unique_ptr<shared::ParameterModelBase> parameter, int channel)
{
    controls[ControlKey::uac (soloUnitId, soloSelector, (uint16_t) channel)] = std::move (parameter);
}

// Every master parameter uses channel 0 of its unit: volume, mute, dim, dim attenuation and delay
// on the output unit, and the solo-active switch on the solo unit.
void VexOutputControlModel::addMasterParameters (juce::ValueTree& channel, const Models& models)
{
    auto volume = std::make_unique<shared::ParameterModel<float>> (channel, models.volume, IDs::volume);
    auto mute = std::make_unique<shared::ParameterModel<int>> (channel, models.onOff, IDs::mute);
    auto soloActive = std::make_unique<shared::ParameterModel<int>> (channel, models.onOff, IDs::soloActive);
    auto dim = std::make_unique<shared::ParameterModel<int>> (channel, models.onOff, IDs::dim);
    auto dimAtten = std::make_unique<shared::ParameterModel<float>> (channel, models.dimAtten, IDs::dimAtten);
    auto delay = std::make_unique<shared::ParameterModel<float>> (channel, models.masterDelay, IDs::delay);

    if (outputUnit != nullptr)
    {
        volume->onChange = [this] (float db)
        {
            UsbErrorLog::check (
                outputUnit->sendSetCurRequest ((char) volumeSelector, 0, FixedPointValue::toDevice (db)), __FILE__,
                __LINE__);
        };
        mute->onChange = [this] (int value)
        { UsbErrorLog::check (outputUnit->sendSetCurRequest ((char) muteSelector, 0, value), __FILE__, __LINE__); };
        dim->onChange = [this] (int value)
        { UsbErrorLog::check (outputUnit->sendSetCurRequest ((char) dimSelector, 0, value), __FILE__, __LINE__); };
        dimAtten->onChange = [this] (float db)
        {
            UsbErrorLog::check (
                outputUnit->sendSetCurRequest ((char) dimAttenSelector, 0, FixedPointValue::toDevice (db)), __FILE__,
                __LINE__);
        };
        delay->onChange = [this] (float ms)
        {
            juce::Logger::writeToLog (juce::String::formatted ("master (%d) dly: %f", 0, (double) ms));
            outputUnit->sendSetCurRequest ((char) delaySelector, 0, FixedPointValue::toDevice (ms));
        };
    }

    // Solo is set output by output; the master switch can only clear every solo at once.
    if (soloUnit != nullptr)
        soloActive->onChange = [this] (int value)
        {
            // Turning the switch off sends 0 to solo channel 0, and turning it on sends nothing.
            if (value == 0)
                UsbErrorLog::check (soloUnit->sendSetCurRequest ((char) soloSelector, 0, 0), __FILE__, __LINE__);
        };

    // The six master parameters get six distinct keys: five on the output unit's channel 0, told
    // apart by selector, and one on the solo unit's channel 0.
    addOutputParameter (std::move (volume), volumeSelector, 0);
    addOutputParameter (std::move (mute), muteSelector, 0);
    addSoloParameter (std::move (soloActive), 0);
    addOutputParameter (std::move (dim), dimSelector, 0);
    addOutputParameter (std::move (dimAtten), dimAttenSelector, 0);
    addOutputParameter (std::move (delay), delaySelector, 0);
}

// A speaker's trim shares volumeSelector with the master volume but on the speaker's own channel,
// so handleOutputChange decodes it through the same low-word path.
void VexOutputControlModel::addSpeakerParameters (juce::ValueTree& channel, int index, const Models& models)
{
    auto trim = std::make_unique<shared::ParameterModel<float>> (channel, models.trim, IDs::trim);
    auto mute = std::make_unique<shared::ParameterModel<int>> (channel, models.onOff, IDs::mute);
    auto solo = std::make_unique<shared::ParameterModel<int>> (channel, models.onOff, IDs::solo);
    auto delay = std::make_unique<shared::ParameterModel<float>> (channel, models.alignmentDelay, IDs::delay);
    auto delayOn = std::make_unique<shared::ParameterModel<int>> (channel, models.onOff, IDs::delayEnabled);
    const auto ch = (char) index;

    if (outputUnit != nullptr)
    {
        trim->onChange = [this, ch] (float db)
        {
            UsbErrorLog::check (
                outputUnit->sendSetCurRequest ((char) volumeSelector, ch, FixedPointValue::toDevice (db)), __FILE__,
                __LINE__);
        };
        mute->onChange = [this, ch] (int value)
        { UsbErrorLog::check (outputUnit->sendSetCurRequest ((char) muteSelector, ch, value), __FILE__, __LINE__); };
        delay->onChange = [this, index, ch] (float ms)
        {
            juce::Logger::writeToLog (juce::String::formatted ("output (%d) dly: %f", index, (double) ms));
            outputUnit->sendSetCurRequest ((char) delaySelector, ch, FixedPointValue::toDevice (ms));
        };

        // The device's control is a bypass flag, the inverse of the switch.
        delayOn->onChange = [this, index, ch] (int value)
        {
            // Example: switching delay on (1) sends bypass 0, and switching it off sends 1.
            const int bypass = value == 0 ? 1 : 0;
            juce::Logger::writeToLog (juce::String::formatted ("output (%d) dly bypass: %f\n", index, (double) bypass));
            outputUnit->sendSetCurRequest ((char) delayBypassSelector, ch, bypass);
        };
    }

    if (soloUnit != nullptr)
        solo->onChange = [this, ch] (int value)
        { UsbErrorLog::check (soloUnit->sendSetCurRequest ((char) soloSelector, ch, value), __FILE__, __LINE__); };

    addOutputParameter (std::move (trim), volumeSelector, index);
    addOutputParameter (std::move (mute), muteSelector, index);
    addSoloParameter (std::move (solo), index);
    addOutputParameter (std::move (delay), delaySelector, index);
    addOutputParameter (std::move (delayOn), delayBypassSelector, index);
}

// Headphone volume goes to the device as a table code through headphoneVolumeCode, unlike trim and
// master volume, which use fixed point.
void VexOutputControlModel::addHeadphoneParameters (juce::ValueTree& channel, int index, const Models& models)
{
    auto volume = std::make_unique<shared::ParameterModel<float>> (channel, models.headphone, IDs::volume);
    auto mute = std::make_unique<shared::ParameterModel<int>> (channel, models.onOff, IDs::mute);
    const auto ch = (char) index;

    if (outputUnit != nullptr)
    {
        volume->onChange = [this, ch] (float db)
        {
            UsbErrorLog::check (outputUnit->sendSetCurRequest ((char) volumeSelector, ch, headphoneVolumeCode (db)),
                                __FILE__, __LINE__);
        };
        mute->onChange = [this, ch] (int value)
        { UsbErrorLog::check (outputUnit->sendSetCurRequest ((char) muteSelector, ch, value), __FILE__, __LINE__); };
    }

    addOutputParameter (std::move (volume), volumeSelector, index);
    addOutputParameter (std::move (mute), muteSelector, index);
}

void VexOutputControlModel::handleOutputChange (UacLib::UacUnitControlId id)
{
    // Only keys under the output unit's id are looked up, so solo parameters are not found here.
    const auto found = controls.find (ControlKey::uac (outputUnitId, id.controlSelector, id.channel));

    if (found == controls.end())
        return;

    auto& parameter = *found->second;
    const auto channel = (uint8_t) (id.channel & 0xFF);
    // Chooses between the fixed-point and table decodings of volumeSelector below.
    const bool headphone = channel >= firstHeadphone;
    const auto selector = id.controlSelector;

    if (selector == delayBypassSelector)
    {
        // Bypass is read as one byte and inverted back, so bypass 0 shows as delay on (1) and any
        // non-zero bypass shows as off.
        UacControlReader::readThenApply<int> (
            outputUnit, selector, channel, UacControlReader::oneByte, parameter,
            [] (int bypass) { return bypass == 0 ? 1 : 0; }, __FILE__, __LINE__);
        return;
    }

    // A failed read yields no value, and the parameter is left unchanged.
    const auto value =
        UacControlReader::read (outputUnit, selector, channel, UacControlReader::fourBytes, __FILE__, __LINE__);

    if (!value)
        return;

    switch (selector)
    {
        case muteSelector:
        case dimSelector:
            // Mute and dim take the raw integer unchanged.
            parameter.setValue (*value, shared::ParameterModelBase::silent);
            break;

        case volumeSelector:
            if (!headphone)
            {
                // Speaker trim and master volume decode only the low word of the four bytes read.
                parameter.setValue (lowWordDecibels (*value), shared::ParameterModelBase::silent);
                break;
            }

            // A code without an entry leaves the volume as it is.
            {
                const auto& table = shared::LUTs::outputVolumeValues;
                // The first matching entry wins, so if two indexes hold the same code the lower dB
                // is taken; the index minus 100 gives the dB, so index 88 gives -12 dB.
                const auto entry = std::find (table.begin(), table.end(), *value);

                if (entry != table.end())
                    parameter.setValue ((float) (std::distance (table.begin(), entry) - 100),
                                        shared::ParameterModelBase::silent);
            }
            break;

        case dimAttenSelector:
            parameter.setValue (lowWordDecibels (*value), shared::ParameterModelBase::silent);
            break;

        case delaySelector:
            // Delay decodes the full four-byte value, not just the low word.
            parameter.setValue (FixedPointValue::fromDevice (*value), shared::ParameterModelBase::silent);
            break;

        default:
            break;
    }
}

void VexOutputControlModel::handleSoloChange (UacLib::UacUnitControlId id)
{
    // Only soloSelector was registered for this unit; any other selector is ignored.
    if (id.controlSelector != soloSelector)
        return;

    const auto found = controls.find (ControlKey::uac (soloUnitId, soloSelector, id.channel));

    if (found == controls.end())
        return;

    const auto channel = (uint8_t) (id.channel & 0xFF);
    const auto value =
        UacControlReader::read (soloUnit, soloSelector, channel, UacControlReader::fourBytes, __FILE__, __LINE__);

    if (!value)
        return;

    // On channel 0 the device reports how many outputs are soloed; the switch shows any as on.
    found->second->setValue (*value, shared::ParameterModelBase::silent);

    // Only the channel 0 solo count is logged.
    if (channel == 0)
        juce::Logger::writeToLog (juce::String::formatted ("SoloCount: %i", *value));
}
