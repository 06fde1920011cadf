/*
 * Builds one node of per-channel level and switch parameters for a unit and links them to the
 * device in both directions. Each parameter's onChange sends SET CUR through writeControl. The
 * synchroniser's handler reaches handleStateChange, which looks the reported control up in
 * `controls` by unit, selector and channel, then reads it back. Both directions share that map, so
 * a key missing from it means a reported change is ignored.
 */
#include "Device/USB/Dax/DaxChannelControlModel.h"

#include "Device/USB/Common/ControlKey.h"
#include "Device/USB/Common/FixedPointValue.h"
#include "Device/USB/Common/UacControlReader.h"
#include "Device/USB/Common/UsbDeviceInterface.h"
#include "model/IDs.h"
#include "parameters/ParameterModel.h"
#include "uac/UacAudioUnitBase.h"

namespace IDs = shared::IDs;

DaxChannelControlModel::DaxChannelControlModel (const Layout& layout, UacLib::UacAudioUnitBase* unitToUse,
                                                juce::ValueTree& parent, shared::ValueModelService& service,
                                                int meterGroupId, UacLib::UacStateSynchroniser* synchroniser)
    : node (layout.nodeType)
    , unitId ((uint8_t) unitToUse->getId())
    , audioUnit (unitToUse)
    , levelSelector (layout.levelSelector)
{
    // The meter group id goes on the node before the node joins parent, so it is already set when
    // attached.
    node.setProperty (IDs::MeterGroupId, meterGroupId, nullptr);
    // Registered once and shared by every channel's level parameter.
    const auto levelModel = layout.createLevelValueModel (service);
    parent.appendChild (node, nullptr);

    // A unit with 0 output channels gives a node with no Channel children.
    const auto channelCount = (uint8_t) audioUnit->getNumOutputChannels();
    const auto onOff = service.getValueModel (UsbDeviceInterface::onOffValueModelId);

    for (uint8_t channel = 0; channel < channelCount; ++channel)
    {
        juce::ValueTree channelNode (IDs::Channel);
        channelNode.setProperty (IDs::index, (int) channel, nullptr);
        node.appendChild (channelNode, nullptr);

        auto level = std::make_unique<shared::ParameterModel<float>> (channelNode, levelModel, layout.levelName);
        // The lambda captures `this`, which stays valid because the model owns every parameter
        // through `controls`.
        level->onChange = [this, selector = layout.levelSelector, channel] (float value)
        { writeControl (selector, channel, FixedPointValue::toDevice (value)); };
        // The key is built from unit, selector and channel, the same three that handleStateChange
        // takes from a reported control id, so both sides must agree on them.
        controls[ControlKey::uac (unitId, layout.levelSelector, channel)] = std::move (level);

        auto toggle = std::make_unique<shared::ParameterModel<int>> (channelNode, onOff, layout.switchName);
        toggle->onChange = [this, selector = layout.switchSelector, channel] (int value)
        { writeControl (selector, channel, value); };
        controls[ControlKey::uac (unitId, layout.switchSelector, channel)] = std::move (toggle);
    }

    // Without a synchroniser the parameters are write-only and device-side changes are never read
    // back. The handler is given every selector in layout.handlerSelectors over channelCount
    // channels.
    if (synchroniser != nullptr)
        synchroniser->addStateChangeHandler (unitId, channelCount, layout.handlerSelectors,
                                             [this] (UacLib::UacUnitControlId id) { handleStateChange (id); });
}

DaxChannelControlModel::~DaxChannelControlModel() = default;

void DaxChannelControlModel::writeControl (uint8_t selector, uint8_t channel, int value)
{
    const auto result = audioUnit->sendSetCurRequest ((char) selector, (char) channel, value);

    // Only a log line is written on failure; the parameter keeps the value the client set.
    if (result != UacLib::ReturnStatus::success)
        juce::Logger::writeToLog ("USB Error: " + juce::String ((int) result));
}

void DaxChannelControlModel::handleStateChange (UacLib::UacUnitControlId id)
{
    const auto found = controls.find (ControlKey::uac (id.unitId, id.controlSelector, id.channel));

    // Reports for selectors without a parameter, such as the extra handler selectors, end here.
    if (found == controls.end())
        return;

    auto& parameter = *found->second;
    const auto channel = (uint8_t) id.channel;

    // The level selector is converted from fixed point to float, and every other selector is
    // applied as the raw int; both read four bytes.
    if (id.controlSelector == levelSelector)
        UacControlReader::readThenApply<float> (
            audioUnit, id.controlSelector, channel, UacControlReader::fourBytes, parameter,
            [] (int raw) { return FixedPointValue::fromDevice (raw); }, __FILE__, __LINE__);
    else
        UacControlReader::readThenApply<int> (
            audioUnit, id.controlSelector, channel, UacControlReader::fourBytes, parameter,
            [] (int raw) { return raw; }, __FILE__, __LINE__);
}
