/*
 * Sets up the value-model machinery of each device interface. The lookup and range factories are
 * added to the factory as strategies. Then the two shared models are described as trees and
 * created through the service.
 */
#include "Device/USB/Common/UsbDeviceInterface.h"

#include "model/IDs.h"

namespace IDs = shared::IDs;

UsbDeviceInterface::UsbDeviceInterface (juce::String deviceName, juce::String minimumVersion)
    : name (std::move (deviceName))
    , minimumFirmwareVersion (std::move (minimumVersion))
{
    // The strategies are registered first because the two models built below are of exactly these
    // two types.
    lookupTableFactory = std::make_shared<shared::LookupTableValueModelFactory>();
    valueModelFactory.addStrategy (lookupTableFactory);
    rangeFactory = std::make_shared<shared::RangeValueModelFactory>();
    valueModelFactory.addStrategy (rangeFactory);

    createCommonValueModels();
}

UsbDeviceInterface::~UsbDeviceInterface() = default;

void UsbDeviceInterface::createCommonValueModels()
{
    juce::ValueTree onOff (IDs::vm);
    onOff.setProperty (IDs::type, IDs::lookup, nullptr)
        .setProperty (IDs::valType, "i", nullptr)
        .setProperty (IDs::vmId, onOffValueModelId, nullptr);

    // There is one key child for each allowed value, 0 then 1.
    for (const int value : {0, 1})
        onOff.appendChild (juce::ValueTree (IDs::key).setProperty (IDs::value, value, nullptr), nullptr);

    valueModelService.createValueModel (onOff);

    juce::ValueTree masterVolume (IDs::vm);
    masterVolume.setProperty (IDs::type, IDs::range, nullptr)
        .setProperty (IDs::valType, "f", nullptr)
        .setProperty (IDs::vmId, masterVolumeValueModelId, nullptr);
    // A single key child holds the whole range: -128 to 0 in 1 dB steps, starting at the bottom,
    // with skew 4.
    masterVolume.appendChild (juce::ValueTree (IDs::key)
                                  .setProperty (IDs::min, -128.0, nullptr)
                                  .setProperty (IDs::max, 0.0, nullptr)
                                  .setProperty (IDs::defaultValue, -128.0, nullptr)
                                  .setProperty (IDs::interval, 1.0, nullptr)
                                  .setProperty (IDs::skew, 4.0, nullptr)
                                  .setProperty (IDs::displayUnit, "dB", nullptr),
                              nullptr);

    valueModelService.createValueModel (masterVolume);
}
