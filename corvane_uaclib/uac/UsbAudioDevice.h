#pragma once

#include "uac/UacClockSelector.h"
#include "uac/UacClockSource.h"
#include "uac/UacExtensionUnit.h"
#include "uac/UacFeatureUnit.h"
#include "uac/UacHeader.h"
#include "uac/UacInputTerminal.h"
#include "uac/UacMixerUnit.h"
#include "uac/UacOutputTerminal.h"

#include <memory>

namespace UacLib
{
class UsbConfigurationDescriptor;
class UsbDevice;

/** The USB Audio Class 2 model of one device: one object per terminal, unit and clock entity of
    the audio-control block of configuration descriptor 0, with lookups by position, unit id and
    extension code.

    The model is complete when the constructor returns and never changes; whatever cannot be
    parsed is left out, so a device with unreadable descriptors gives an empty model. Unit
    pointers are valid while the model exists. */
class UsbAudioDevice
{
public:
    /** A clock source as the operating system names it. */
    struct ClockSourceInfo
    {
        juce::String name;
        uint32_t id = 0;
    };

    /** Builds the model from the device's first configuration; a null device gives an empty
        model. */
    explicit UsbAudioDevice (UsbDevice* device);
    ~UsbAudioDevice();

    UsbDevice* getDevice() const { return device; }

    int getNumMixerUnits() const { return mixerUnits.size(); }
    UacMixerUnit* getMixerUnitAtIndex (unsigned int index) const { return mixerUnits[(int) index]; }
    int getNumInputTerminals() const { return inputTerminals.size(); }
    UacInputTerminal* getInputTerminalAtIndex (unsigned int index) const { return inputTerminals[(int) index]; }
    int getNumOutputTerminals() const { return outputTerminals.size(); }
    UacOutputTerminal* getOutputTerminalAtIndex (unsigned int index) const { return outputTerminals[(int) index]; }
    int getNumFeatureUnits() const { return featureUnits.size(); }
    UacFeatureUnit* getFeatureUnitAtIndex (unsigned int index) const { return featureUnits[(int) index]; }
    int getNumExtensionUnits() const { return extensionUnits.size(); }
    UacExtensionUnit* getExtensionUnitAtIndex (unsigned int index) const { return extensionUnits[(int) index]; }
    int getNumClockSources() const { return clockSources.size(); }
    UacClockSource* getClockSourceAtIndex (unsigned int index) const { return clockSources[(int) index]; }
    int getNumClockSelectors() const { return clockSelectors.size(); }
    UacClockSelector* getClockSelectorAtIndex (unsigned int index) const { return clockSelectors[(int) index]; }
    UacHeader* getHeader() const { return header.get(); }

    /** The first terminal, mixer, feature or extension unit (in that search order) with the id. */
    UacAudioUnitBase* getAudioUnitWithId (unsigned char id) const;

    /** As getAudioUnitWithId, searching the clock selectors and clock sources first. */
    UacUnitBase* getUnitWithId (unsigned char id) const;

    /** The first clock source with the id, or null. */
    UacClockSource* getClockSourceWithId (unsigned char id) const;

    /** The first extension unit with both the extension code and the unit id, or null. */
    UacExtensionUnit* getExtensionUnitWithCode (uint16_t code, unsigned char id) const;

    /** Every extension unit with the code, in descriptor order. */
    juce::Array<UacExtensionUnit*> getExtensionUnitsWithCode (uint16_t code) const;

    /** Whether the device's first configuration (or the given one) has an audio interface. */
    static bool isUsbAudioDevice (UsbDevice* device);
    static bool isUsbAudioDevice (const UsbConfigurationDescriptor* configuration);

private:
    void processConfigurationDescriptor();
    void addEntity (const unsigned char* bytes, unsigned int length);

    UsbDevice* device;
    juce::OwnedArray<UacMixerUnit> mixerUnits;
    juce::OwnedArray<UacInputTerminal> inputTerminals;
    juce::OwnedArray<UacOutputTerminal> outputTerminals;
    juce::OwnedArray<UacFeatureUnit> featureUnits;
    juce::OwnedArray<UacExtensionUnit> extensionUnits;
    juce::OwnedArray<UacClockSource> clockSources;
    juce::OwnedArray<UacClockSelector> clockSelectors;
    std::unique_ptr<UacHeader> header;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UsbAudioDevice)
};
} // namespace UacLib
