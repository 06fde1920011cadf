#include "Device/USB/Vex/VexRendererModel.h"

#include "Device/USB/Common/UacControlReader.h"
#include "Device/USB/Common/UsbErrorLog.h"
#include "Device/USB/Common/ValueModelDescription.h"
#include "Renderer/RendererDictionary.h"
#include "corvane_text/ExternalText.h"
#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"
#include "polling/UacStateSynchroniser.h"
#include "uac/UacAudioUnitBase.h"
#include "values/ValueModelHelpers.h"

#include <algorithm>
#include <exception>
#include <vector>

namespace IDs = shared::IDs;

namespace
{
/** Written 1 around the clearing of the names and 0 once the current names are written. */
constexpr uint8_t namesUpdateSelector = 10;

/** The index of the active format. */
constexpr uint8_t activeFormatSelector = 11;

/** One format name per channel: UTF-8 and a zero byte. */
constexpr uint8_t formatNameSelector = 12;

/** The highest channel a request can name. */
constexpr int lastChannel = 255;

/** What a format name channel holds: UTF-8 bytes and the terminating zero, as the device's other
    name fields. */
constexpr int formatNameBytes = 32;

/** The name cut after the last whole UTF-8 character that leaves room for the terminator. Names
    reach the model only through the renderer's checked conversion, so their byte count is what
    the device receives. */
juce::String fitFormatName (const juce::String& name)
{
    return shared::ExternalText::cutToBytes (name, (size_t) formatNameBytes - 1);
}

juce::String location (int line)
{
    return juce::String (__FILE__) + ":" + juce::String (line);
}

/** Entry `index` of a lookup model's names; "" outside them. */
juce::String entryName (const std::shared_ptr<shared::ValueModel>& model, int index)
{
    if (model == nullptr || !model->names.isArray() || index < 0 || index >= model->names.size())
        return {};

    return model->names[index].toString();
}

int entryCount (const std::shared_ptr<shared::ValueModel>& model)
{
    return model != nullptr && model->names.isArray() ? model->names.size() : 0;
}
} // namespace

const juce::String VexRendererModel::noTarget{"NONE"};
const juce::String VexRendererModel::manualAddress{"MANUAL ADDRESS"};

VexRendererModel::VexRendererModel (UacLib::UacAudioUnitBase* extensionUnit, juce::ValueTree& state,
                                    shared::ValueModelService& valueModels, UacLib::UacStateSynchroniser* synchroniser)
    : unit (extensionUnit)
    , renderersTree (IDs::Renderers)
    , service (valueModels)
    , self (this)
{
    renderersTree.setProperty (IDs::key, 0, nullptr).setProperty (IDs::name, "Renderers", nullptr);
    renderersValueModel = createRenderersValueModel();
    state.appendChild (renderersTree, nullptr);

    resetDeviceRendererState();

    activeRendererParameter =
        std::make_unique<shared::ParameterModel<int>> (renderersTree, renderersValueModel, IDs::activeRenderer);
    activeRendererParameter->onChange = [this] (int index) { activeRendererChanged (index); };
    setActiveRenderer (activeRendererParameter->currentValue);

    if (unit != nullptr && synchroniser != nullptr)
        synchroniser->addStateChangeHandler (unit->getId(), 1, {activeFormatSelector},
                                             [this] (UacLib::UacUnitControlId id) { deviceChanged (id); });
}

VexRendererModel::~VexRendererModel()
{
    // Once this returns the renderer calls this model no more; work it queued finds the model gone.
    if (activeRenderer != nullptr)
        activeRenderer->removeListener (this);
}

//==============================================================================
// Renderer callbacks: any thread, so they only queue.

void VexRendererModel::targetAdded (const juce::String&)
{
    enqueue (Report::targetAdded);
}

void VexRendererModel::targetRemoved (const juce::String&)
{
    enqueue (Report::targetRemoved);
}

void VexRendererModel::monitoringFormatsChanged (juce::StringArray)
{
    // The formats are read again from the renderer when the work runs, so the latest list counts.
    enqueue (Report::formatsChanged);
}

void VexRendererModel::activeMonitoringFormatChanged (const juce::String&)
{
    enqueue (Report::activeFormatChanged);
}

void VexRendererModel::enqueue (Report report)
{
    {
        const std::lock_guard<std::mutex> lock (queueLock);

        // One of its kind still waiting will read the renderer's state as this report left it.
        if (std::find (queue.begin(), queue.end(), report) != queue.end())
            return;

        queue.push_back (report);
    }

    // One message per report queued, so reports are handled one at a time and in their order.
    juce::MessageManager::callAsync (
        [model = self]
        {
            if (auto* alive = model.get())
                alive->runNextQueued();
        });
}

void VexRendererModel::runNextQueued()
{
    Report report;

    {
        const std::lock_guard<std::mutex> lock (queueLock);

        if (queue.empty())
            return;

        report = queue.front();
        queue.pop_front();
    }

    handle (report);
}

void VexRendererModel::handle (Report report)
{
    const Group group;

    switch (report)
    {
        case Report::targetAdded:
            refreshRendererTargetValueModelAndParam();
            break;

        case Report::targetRemoved:
            refreshRendererTargetValueModelAndParam();
            refreshRendererFormatValueModelAndParam();
            break;

        case Report::formatsChanged:
            refreshRendererFormatValueModelAndParam();
            break;

        case Report::activeFormatChanged:
            if (activeRenderer != nullptr)
            {
                juce::StringArray formats;
                activeRenderer->getAvailableMonitoringFormats (formats);
                showActiveFormat (formats, activeRenderer->getActiveMonitoringFormat());
            }
            break;
    }
}

//==============================================================================

void VexRendererModel::setActiveRenderer (int index)
{
    const auto count = entryCount (renderersValueModel);

    if (index > count)
        return;

    if (activeRenderer != nullptr)
        activeRenderer->removeListener (this);

    {
        // What the previous renderer reported no longer applies.
        const std::lock_guard<std::mutex> lock (queueLock);
        queue.clear();
    }

    const auto name = entryName (renderersValueModel, index);
    activeRenderer = RendererDictionary::getInstance()->getRendererWithName (name);

    refreshRendererTargetValueModelAndParam();
    refreshRendererFormatValueModelAndParam();
}

void VexRendererModel::refreshRendererTargetValueModelAndParam()
{
    const Group group;
    auto place = removeParameter (IDs::target);
    targetParameter.reset();

    service.removeValueModel (targetValueModelId);
    targetValueModel.reset();

    if (activeRenderer == nullptr)
        return;

    activeRenderer->addListener (this);

    if (!activeRenderer->providesTargetList())
        return;

    // A target list of its own stands right after the renderer choice, before the params that
    // come and go with a connection.
    if (place < 0)
        place = renderersTree.indexOf (activeRendererParameter->parameter) + 1;

    targetValueModel = createRendererTargetValueModel (activeRenderer);
    targetParameter = std::make_unique<shared::ParameterModel<int>> (renderersTree, targetValueModel, IDs::target,
                                                                     place, ++paramsMade);

    // The chosen entry stays chosen while it is listed: a server coming or going elsewhere must not
    // make the choice read "NONE" while this renderer stays connected.
    const auto chosen =
        chosenTarget.isNotEmpty() && targetValueModel != nullptr ? targetValueModel->names.indexOf (chosenTarget) : -1;

    if (chosen > 0)
        targetParameter->setValue (chosen, shared::ParameterModelBase::silent);
    else
        chosenTarget.clear();

    targetParameter->onChange = [this] (int index) { targetChanged (index); };
}

void VexRendererModel::refreshRendererFormatValueModelAndParam()
{
    const Group group;
    const auto place = removeParameter (IDs::monitoringFormat);
    formatParameter.reset();

    service.removeValueModel (formatValueModelId);
    formatValueModel.reset();

    resetDeviceRendererState();

    if (activeRenderer == nullptr)
        return;

    juce::StringArray formats;
    activeRenderer->getAvailableMonitoringFormats (formats);
    publishedFormats.clear();

    if (formats.isEmpty())
        return;

    const auto shown = fitFormats (formats);
    formatValueModel = createMonitoringFormatValueModel (shown);
    writeFormatNames (shown);

    // The formats come and go with the renderer's connection: they stand last, so that they
    // never shift a param that stays.
    formatParameter = std::make_unique<shared::ParameterModel<int>> (renderersTree, formatValueModel,
                                                                     IDs::monitoringFormat, place, ++paramsMade);
    showActiveFormat (formats, activeRenderer->getActiveMonitoringFormat());
    formatParameter->onChange = [this] (int index) { monitoringFormatChanged (index); };
}

juce::StringArray VexRendererModel::fitFormats (const juce::StringArray& formats)
{
    // A renderer may offer any number of names of any length: the tree shows a bounded list of
    // names cut to what the device's name fields hold, so it stays far below what a control
    // client's link carries, and tree and device show the same names.
    publishedFormats = formats;
    publishedFormats.removeRange (maximumPublishedFormats, publishedFormats.size());

    juce::StringArray shown;
    int shortened = 0;

    for (const auto& format : publishedFormats)
    {
        shown.add (fitFormatName (format));
        shortened += shown[shown.size() - 1] != format ? 1 : 0;
    }

    const auto leftOut = formats.size() - publishedFormats.size();

    if (leftOut > 0 || shortened > 0)
        juce::Logger::writeToLog (location (__LINE__) + " - monitoring formats cut: " + juce::String (leftOut) +
                                  " beyond the first " + juce::String (maximumPublishedFormats) + " left out, " +
                                  juce::String (shortened) + " names shortened to " +
                                  juce::String (formatNameBytes - 1) + " bytes");

    return shown;
}

void VexRendererModel::resetDeviceRendererState()
{
    if (unit == nullptr)
        return;

    sendInt (namesUpdateSelector, 1, __LINE__);

    const unsigned char cleared = 0;

    for (int channel = 0; channel < channelsToClear; ++channel)
        UsbErrorLog::check (unit->sendSetCurRequest ((char) formatNameSelector, (char) channel, &cleared, 1), __FILE__,
                            __LINE__);

    sendInt (namesUpdateSelector, 1, __LINE__);
    channelsToClear = minimumChannelsCleared;
}

void VexRendererModel::writeFormatNames (const juce::StringArray& formats)
{
    if (unit == nullptr)
        return;

    const auto sent = juce::jmin (formats.size(), lastChannel + 1);

    for (int channel = 0; channel < sent; ++channel)
    {
        const auto utf8 = formats[channel].toUTF8();
        const auto* bytes = reinterpret_cast<const unsigned char*> (utf8.getAddress());
        UsbErrorLog::check (
            unit->sendSetCurRequest ((char) formatNameSelector, (char) channel, bytes, utf8.sizeInBytes()), __FILE__,
            __LINE__);
    }

    if (sent < formats.size())
        juce::Logger::writeToLog (location (__LINE__) + " - " + juce::String (formats.size() - sent) +
                                  " monitoring formats beyond channel " + juce::String (lastChannel) + " not sent");

    sendInt (namesUpdateSelector, 0, __LINE__);
    channelsToClear = juce::jmax (minimumChannelsCleared, sent);
}

void VexRendererModel::showActiveFormat (const juce::StringArray& formats, const juce::String& active)
{
    const auto index = formats.indexOf (active);

    // A format beyond those shown has no entry to choose.
    if (index < 0 || index >= publishedFormats.size())
        return;

    if (formatParameter != nullptr)
        formatParameter->setValue (index, shared::ParameterModelBase::silent);

    sendInt (activeFormatSelector, index, __LINE__);
}

//==============================================================================

std::shared_ptr<shared::ValueModel> VexRendererModel::createRenderersValueModel()
{
    std::vector<RendererBase*> renderers;
    RendererDictionary::getInstance()->getRenderers (renderers);

    juce::StringArray names;

    for (auto* renderer : renderers)
        names.add (renderer->getName());

    service.removeValueModel (renderersValueModelId);
    return service.createValueModel (
        shared::ValueModelHelpers::buildLookupVmDescription (names, renderersValueModelId));
}

std::shared_ptr<shared::ValueModel> VexRendererModel::createRendererTargetValueModel (RendererBase* renderer)
{
    juce::StringArray names (noTarget);
    renderer->getAvailableTargets (names);

    if (renderer->allowsCustomTargetAddress())
        names.add (manualAddress);

    return service.createValueModel (shared::ValueModelHelpers::buildLookupVmDescription (names, targetValueModelId));
}

std::shared_ptr<shared::ValueModel>
VexRendererModel::createMonitoringFormatValueModel (const juce::StringArray& formats)
{
    return service.createValueModel (shared::ValueModelHelpers::buildLookupVmDescription (formats, formatValueModelId));
}

std::shared_ptr<shared::ValueModel> VexRendererModel::createStringValueModel (shared::ValueModelService& valueModels)
{
    return valueModels.createValueModel (ValueModelDescription::range (
        "N4juce6StringE", {{IDs::min, 0}, {IDs::max, maximumAddressBytes}, {IDs::displayUnit, ""}}));
}

//==============================================================================
// Change handlers of the params: the message thread, called while the tree's listeners are being
// told, so nothing may escape them.

void VexRendererModel::activeRendererChanged (int index)
{
    const Group group;
    setActiveRenderer (index);
}

void VexRendererModel::targetChanged (int index)
{
    if (activeRenderer == nullptr)
        return;

    const Group group;
    activeRenderer->disconnectFromTarget();

    const auto entry = entryName (targetValueModel, index);
    chosenTarget = index > 0 ? entry : juce::String();

    if (activeRenderer->allowsCustomTargetAddress() && entry == manualAddress)
    {
        // The address model is made once: its automatic id must not move, and a new one per choice
        // would only grow the published models.
        auto addressModel = customTargetParameter != nullptr ? customTargetParameter->getValueModel() : nullptr;

        if (addressModel == nullptr)
            addressModel = createStringValueModel (service);

        // The typed address stays while the renderer connects and disconnects: it stands before
        // the formats, which come and go with the connection.
        auto place = removeParameter (IDs::customTargetAddress);

        if (place < 0 && formatParameter != nullptr)
            place = renderersTree.indexOf (formatParameter->parameter);

        customTargetParameter = std::make_unique<shared::ParameterModel<juce::String>> (
            renderersTree, addressModel, IDs::customTargetAddress, place, ++paramsMade);
        customTargetParameter->onChange = [this] (const juce::String& address) { customTargetChanged (address); };
        return;
    }

    removeParameter (IDs::customTargetAddress);

    if (index != 0)
        connect (entry, __LINE__);
}

void VexRendererModel::customTargetChanged (const juce::String& address)
{
    if (activeRenderer != nullptr)
        connect (address, __LINE__);
}

void VexRendererModel::monitoringFormatChanged (int index)
{
    if (activeRenderer == nullptr)
        return;

    // The renderer's own name behind the entry: a shown name may have been shortened. Outside the
    // entries the name is "", which requests nothing.
    activeRenderer->requestMonitoringFormat (publishedFormats[index]);
}

void VexRendererModel::deviceChanged (UacLib::UacUnitControlId id)
{
    if (id.controlSelector != activeFormatSelector)
        return;

    const auto index = UacControlReader::read (unit, activeFormatSelector, (uint8_t) id.channel,
                                               UacControlReader::fourBytes, __FILE__, __LINE__);

    if (!index || activeRenderer == nullptr)
        return;

    juce::StringArray formats;
    activeRenderer->getAvailableMonitoringFormats (formats);
    activeRenderer->requestMonitoringFormat (formats[*index]);
}

//==============================================================================

void VexRendererModel::connect (const juce::String& target, int line)
{
    // A failed connect (the Dolby renderer throws) must not unwind through the tree's listeners:
    // those after this model, such as the publisher's, would miss the change.
    try
    {
        activeRenderer->connectToTarget (target);
    }
    catch (const std::exception& error)
    {
        juce::Logger::writeToLog (location (line) + " - " + target + ": " + error.what());
    }
    catch (...)
    {
        juce::Logger::writeToLog (location (line) + " - " + target + ": unknown error");
    }
}

int VexRendererModel::removeParameter (const juce::String& name)
{
    auto node = shared::ValueTreeHelpers::getParameter (renderersTree, name, false);
    const auto place = renderersTree.indexOf (node);

    if (node.isValid())
        renderersTree.removeChild (node, nullptr);

    return place;
}

void VexRendererModel::sendInt (uint8_t selector, int value, int line)
{
    if (unit != nullptr)
        UsbErrorLog::check (unit->sendSetCurRequest ((char) selector, (char) 0, value), __FILE__, line);
}
