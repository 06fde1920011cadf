#pragma once

#include "usb/UsbDescriptor.h"

namespace UacLib
{
class UsbAudioDevice;

/** A class-specific audio-streaming descriptor, kept with the audio-device model it belongs to. */
class UasDescriptor : public UsbDescriptor
{
public:
    /** Copies the bytes; the device reference is the model's device handle. */
    UasDescriptor (UsbAudioDevice* audioDevice, const unsigned char* bytes, unsigned int length);
    UasDescriptor (const UsbDescriptor& generic, UsbAudioDevice* audioDevice);
    UasDescriptor (const UasDescriptor&) = default;
    ~UasDescriptor() override = default;

    UsbAudioDevice* getAudioDevice() const { return audioDevice; }
    uint8_t getSubType() const { return byteAt (2); }

private:
    UsbAudioDevice* audioDevice;
};
} // namespace UacLib
