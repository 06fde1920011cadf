/*
 * Builds the AES router subtree: one Channel node per AES output, each holding a source parameter
 * stored in the control map under the unit id, selector 6 and the channel. Local edits send SET
 * CUR requests to the router unit. Device-side changes arrive through the synchroniser and are
 * read back into the same parameter. With a null unit the tree is still built, but nothing is sent
 * or read.
 */
#include "Device/USB/Vex/VexAesRouterModel.h"

#include "Device/USB/Common/CodedLookupDescription.h"
#include "Device/USB/Common/ControlKey.h"
#include "Device/USB/Common/UacControlReader.h"
#include "Device/USB/Common/UsbErrorLog.h"
#include "model/IDs.h"
#include "parameters/ParameterModel.h"
#include "polling/UacStateSynchroniser.h"
#include "uac/UacAudioUnitBase.h"

namespace IDs = shared::IDs;

namespace
{
// The router unit's control selector for each output's source, and the only selector the
// synchroniser is asked to watch.
constexpr uint8_t sourceSelector = 6;
} // namespace

VexAesRouterModel::VexAesRouterModel (UacLib::UacAudioUnitBase* routerUnit, juce::ValueTree& parent,
                                      shared::ValueModelService& service, UacLib::UacStateSynchroniser* synchroniser)
    : unit (routerUnit)
    , unitId (routerUnit != nullptr ? routerUnit->getId() : 0)
{
    // One value model is shared by all 16 channel parameters.
    const auto routingModel = createAesRoutingValueModel (service);

    juce::ValueTree router (IDs::Router);
    router.setProperty (IDs::key, 0, nullptr).setProperty (IDs::name, "AES Router", nullptr);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        juce::ValueTree channelNode (IDs::Channel);
        channelNode.setProperty (IDs::index, channel, nullptr);
        // The parameter puts its source property on channelNode before the node joins the router.
        auto source = std::make_unique<shared::ParameterModel<int>> (channelNode, routingModel, IDs::source);

        if (unit != nullptr)
            source->onChange = [this, channel] (int value)
            {
                juce::Logger::writeToLog (
                    juce::String::formatted ("AES Routing - Output: %d, DSP Channel %d\n", channel, value));
                // The output index doubles as the UAC channel number, and the chosen code,
                // including -1 for None, is sent as it is.
                UsbErrorLog::check (unit->sendSetCurRequest ((char) sourceSelector, (char) channel, value), __FILE__,
                                    __LINE__);
            };

        controls[ControlKey::uac (unitId, sourceSelector, (uint16_t) channel)] = std::move (source);
        router.appendChild (channelNode, nullptr);
    }

    // The handler covers channels 0 to 15 of selector 6 only.
    if (unit != nullptr && synchroniser != nullptr)
        synchroniser->addStateChangeHandler (unitId, numChannels, {sourceSelector},
                                             [this] (UacLib::UacUnitControlId id) { handleChange (id); });

    parent.appendChild (router, nullptr);
}

VexAesRouterModel::~VexAesRouterModel() = default;

std::shared_ptr<shared::ValueModel> VexAesRouterModel::createAesRoutingValueModel (shared::ValueModelService& service)
{
    // Codes -1 to 15, each with its label, are also the raw values written to and read from the
    // device.
    return service.createValueModel (CodedLookupDescription::make ({{-1, "None"},
                                                                    {0, "L"},
                                                                    {1, "R"},
                                                                    {2, "C"},
                                                                    {3, "LFE"},
                                                                    {4, "LS"},
                                                                    {5, "RS"},
                                                                    {6, "LRS"},
                                                                    {7, "RRS"},
                                                                    {8, "LW"},
                                                                    {9, "RW"},
                                                                    {10, "LTF"},
                                                                    {11, "RTF"},
                                                                    {12, "LTM"},
                                                                    {13, "RTM"},
                                                                    {14, "LTR"},
                                                                    {15, "RTR"}}));
}

void VexAesRouterModel::handleChange (UacLib::UacUnitControlId id)
{
    // Ignores other selectors and channels outside the 16 outputs, so a notification for channel
    // 16 is dropped.
    if (id.controlSelector != sourceSelector || id.channel >= numChannels)
        return;

    const auto found = controls.find (ControlKey::uac (unitId, sourceSelector, id.channel));

    // Reads four bytes and applies the raw integer unchanged, so the device's codes must match the
    // lookup codes.
    if (found != controls.end())
        UacControlReader::readThenApply<int> (
            unit, sourceSelector, (uint8_t) id.channel, UacControlReader::fourBytes, *found->second,
            [] (int raw) { return raw; }, __FILE__, __LINE__);
}
