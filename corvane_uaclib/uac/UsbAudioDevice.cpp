/*
 * Builds the audio-class model of a device from its first configuration descriptor, once, in the
 * constructor. processConfigurationDescriptor skips ahead to the class-specific audio-control
 * header and reads the span that header declares. It hands every class-specific interface
 * descriptor in that span to addEntity, which copies it into an entity object in the array for its
 * subtype. The lookups search those arrays linearly in descriptor order, and isUsbAudioDevice only
 * scans for an interface descriptor of the audio class.
 */
#include "uac/UsbAudioDevice.h"

#include "usb/DescriptorWalker.h"
#include "usb/UsbConfigurationDescriptor.h"
#include "usb/UsbDevice.h"

namespace UacLib
{
namespace
{
// bDescriptorType of a class-specific interface descriptor, under which the audio-control header,
// terminals, units and clocks appear.
constexpr uint8_t csInterfaceType = 0x24;
// bDescriptorType of a standard interface descriptor; byte 5 of it is bInterfaceClass.
constexpr uint8_t interfaceType = 4;
constexpr uint8_t audioInterfaceClass = 1;

// Linear search, so when ids repeat within one array the first entity in descriptor order wins;
// null when nothing matches.
template <typename Unit> Unit* findById (const juce::OwnedArray<Unit>& units, unsigned char id)
{
    for (auto* unit : units)
        if (unit->getId() == id)
            return unit;

    return nullptr;
}
} // namespace

UsbAudioDevice::UsbAudioDevice (UsbDevice* usbDevice)
    : device (usbDevice)
{
    // The model is filled only here; later changes to the device's descriptors are not picked up.
    processConfigurationDescriptor();
}

UsbAudioDevice::~UsbAudioDevice() = default;

void UsbAudioDevice::processConfigurationDescriptor()
{
    if (device == nullptr)
        return;

    auto configuration = device->getConfigurationDescriptorAtIndex (0);

    if (configuration == nullptr || configuration->getLength() == 0)
        return;

    const auto* bytes = configuration->getData();
    const auto length = configuration->getLength();

    // bytes[0] is the configuration descriptor's own bLength; the walk starts right after it, and
    // nothing can follow when it already covers the whole block.
    if (bytes[0] >= length)
        return;

    DescriptorWalker walker (bytes, length, bytes[0]);

    // Byte 2 is the subtype, so a descriptor shorter than 3 bytes cannot be tested and is skipped
    // like any other non-header.
    while (walker.isValid() && !(walker.currentType() == csInterfaceType && walker.currentLength() >= 3 &&
                                 walker.current()[2] == UacDescriptor::HEADER))
        walker.next();

    if (!walker.isValid())
        return;

    const auto* headerBytes = walker.current();
    // wTotalLength of the header, little-endian in bytes 6 and 7 (0x40, 0x01 gives 320); a header
    // too short to hold it gives 0 and an empty model.
    const auto totalLength = walker.currentLength() >= 8 ? (size_t) (headerBytes[6] | (headerBytes[7] << 8)) : 0;

    if (totalLength == 0)
        return;

    // sum starts at the header itself, so the header is passed to addEntity too; descriptors of
    // other types in the span still count toward the length, and the loop also ends early if the
    // walker meets a malformed descriptor.
    for (size_t sum = 0; walker.isValid() && sum < totalLength; walker.next())
    {
        if (walker.currentType() == csInterfaceType && walker.currentLength() >= 3)
            addEntity (walker.current(), (unsigned int) walker.currentLength());

        sum += walker.currentLength();
    }
}

// Callers pass only descriptors of at least 3 bytes, so reading the subtype at byte 2 stays in
// bounds.
void UsbAudioDevice::addEntity (const unsigned char* bytes, unsigned int length)
{
    switch (bytes[2])
    {
        case UacDescriptor::HEADER:
            // A second header replaces the first rather than adding to it.
            header = std::make_unique<UacHeader> (this, bytes, length);
            break;
        case UacDescriptor::INPUT_TERMINAL:
            inputTerminals.add (new UacInputTerminal (this, bytes, length));
            break;
        case UacDescriptor::OUTPUT_TERMINAL:
            outputTerminals.add (new UacOutputTerminal (this, bytes, length));
            break;
        case UacDescriptor::MIXER_UNIT:
            mixerUnits.add (new UacMixerUnit (this, bytes, length));
            break;
        case UacDescriptor::FEATURE_UNIT:
            featureUnits.add (new UacFeatureUnit (this, bytes, length));
            break;
        case UacDescriptor::EXTENSION_UNIT:
            extensionUnits.add (new UacExtensionUnit (this, bytes, length));
            break;
        case UacDescriptor::CLOCK_SOURCE:
            clockSources.add (new UacClockSource (this, bytes, length));
            break;
        case UacDescriptor::CLOCK_SELECTOR:
            clockSelectors.add (new UacClockSelector (this, bytes, length));
            break;
        // Subtypes without an entity class are dropped from the model.
        default:
            break;
    }
}

// An id found in an earlier array hides the same id in a later one, in the order input, output,
// mixer, feature, extension.
UacAudioUnitBase* UsbAudioDevice::getAudioUnitWithId (unsigned char id) const
{
    if (auto* unit = findById (inputTerminals, id))
        return unit;

    if (auto* unit = findById (outputTerminals, id))
        return unit;

    if (auto* unit = findById (mixerUnits, id))
        return unit;

    if (auto* unit = findById (featureUnits, id))
        return unit;

    return findById (extensionUnits, id);
}

// Clock selectors and sources are tried before the audio units, so a clock entity wins over an
// audio unit sharing its id.
UacUnitBase* UsbAudioDevice::getUnitWithId (unsigned char id) const
{
    if (auto* unit = findById (clockSelectors, id))
        return unit;

    if (auto* unit = findById (clockSources, id))
        return unit;

    return getAudioUnitWithId (id);
}

UacClockSource* UsbAudioDevice::getClockSourceWithId (unsigned char id) const
{
    return findById (clockSources, id);
}

// Both the code and the id must match; the first such unit in descriptor order is returned.
UacExtensionUnit* UsbAudioDevice::getExtensionUnitWithCode (uint16_t code, unsigned char id) const
{
    for (auto* unit : extensionUnits)
        if (unit->getExtensionCode() == code && unit->getId() == id)
            return unit;

    return nullptr;
}

juce::Array<UacExtensionUnit*> UsbAudioDevice::getExtensionUnitsWithCode (uint16_t code) const
{
    juce::Array<UacExtensionUnit*> result;

    for (auto* unit : extensionUnits)
        if (unit->getExtensionCode() == code)
            result.add (unit);

    return result;
}

bool UsbAudioDevice::isUsbAudioDevice (UsbDevice* usbDevice)
{
    // Only configuration 0 is examined, as in the model's constructor.
    if (usbDevice == nullptr || usbDevice->getNumConfigurationDescriptors() == 0)
        return false;

    auto configuration = usbDevice->getConfigurationDescriptorAtIndex (0);
    return isUsbAudioDevice (configuration.get());
}

bool UsbAudioDevice::isUsbAudioDevice (const UsbConfigurationDescriptor* configuration)
{
    if (configuration == nullptr || configuration->getLength() == 0)
        return false;

    const auto* bytes = configuration->getData();

    // Starting at bytes[0] skips the configuration descriptor; any audio-class interface
    // descriptor, control or streaming, is enough.
    for (DescriptorWalker walker (bytes, configuration->getLength(), bytes[0]); walker.isValid(); walker.next())
        if (walker.currentType() == interfaceType && walker.currentLength() >= 6 &&
            walker.current()[5] == audioInterfaceClass)
            return true;

    return false;
}
} // namespace UacLib
