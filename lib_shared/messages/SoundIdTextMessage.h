#pragma once

#include "core/CorvaneBaseMessage.h"

namespace shared::messages
{
/** A SoundID relay that carries one text: the import status (110), the connected-devices request
    (111) and the export-aborted notice (112). */
template <unsigned char typeByte> class SoundIdTextMessage : public corvane::network::CorvaneBaseMessage
{
public:
    static constexpr unsigned char messageType = typeByte;

    SoundIdTextMessage()
        : CorvaneBaseMessage (typeByte)
    {
        addAttribute (text);
    }

    juce::String text;
};

/** A status text for the user when a supplied SoundID profile is rejected. */
using SoundIdImportStatusMessage = SoundIdTextMessage<110>;

/** The measurement program asks for the connected devices; the text is empty. */
using SoundIdConnectedDevicesMessage = SoundIdTextMessage<111>;

/** The measurement program aborted an export; the text is passed on unchanged. */
using SoundIdExportAbortedMessage = SoundIdTextMessage<112>;
} // namespace shared::messages
