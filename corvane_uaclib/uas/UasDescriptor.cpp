/*
 * Attaches a copied audio-streaming descriptor to its audio-device model; the raw-byte constructor
 * takes the USB device handle from the model, or null without one.
 */
#include "uas/UasDescriptor.h"

#include "uac/UsbAudioDevice.h"

namespace UacLib
{
UasDescriptor::UasDescriptor (UsbAudioDevice* model, const unsigned char* data, unsigned int length)
    : UsbDescriptor (model != nullptr ? model->getDevice() : nullptr, data, length)
    , audioDevice (model)
{
}

UasDescriptor::UasDescriptor (const UsbDescriptor& generic, UsbAudioDevice* model)
    : UsbDescriptor (generic)
    , audioDevice (model)
{
}
} // namespace UacLib
