#include "MeterBridge.h"

#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"
#include "panels/PanelPlaceholder.h"

MeterBridge::MeterBridge (shared::MeterClient& client, MeterGroupComponent::STYLE bridgeStyle)
    : juce::Component ("MeterBridge")
    , meterClient (client)
    , style (bridgeStyle)
{
}

MeterBridge::~MeterBridge() = default;

void MeterBridge::setMeterDescriptions (juce::ValueTree& meters)
{
    PanelPlaceholder::log ("MeterBridge::setMeterDescriptions", PanelPlaceholder::describe (meters));
}

void MeterBridge::setRendererFormat (juce::ValueTree renderers, std::shared_ptr<shared::ValueModelService>)
{
    PanelPlaceholder::log ("MeterBridge::setRendererFormat", PanelPlaceholder::describe (renderers));
}

void MeterBridge::setSelectedOutput (int position, juce::Colour colour)
{
    PanelPlaceholder::log ("MeterBridge::setSelectedOutput", juce::String (position) + " " + colour.toString());
}

bool MeterBridge::createMeterClientListenerParams (juce::ValueTree meters, shared::MeterGroupDescription& description,
                                                   long long& nodeUid, int& deviceKey, int index)
{
    namespace IDs = shared::IDs;
    const auto node = shared::ValueTreeHelpers::getParentOfType (meters, IDs::Node);

    if (!node.isValid())
        return false;

    const auto device = shared::ValueTreeHelpers::getParentOfType (meters, IDs::Device);

    if (!device.isValid() || !node.hasProperty (IDs::uid))
        return false;

    nodeUid = (juce::int64) node[IDs::uid];

    if (!device.hasProperty (IDs::key))
        return false;

    deviceKey = (int) device[IDs::key];
    const auto group = meters.getChild (index);

    if (!group.isValid())
        return false;

    description = shared::MeterGroupDescription::fromValueTree (group);
    return true;
}

void MeterBridge::paint (juce::Graphics& g)
{
    PanelPlaceholder::paint (g, *this, "PRE / POST");
}
