/*
 * Turns a 16-bit USB Audio terminal type into its name. The high byte picks a group table and the
 * low byte a position in it. One vendor-specific code is handled before the lookup, and any other
 * unknown code is reported as INVALID.
 */
#include "uac/UacTerminalBase.h"

namespace UacLib
{
juce::String UacTerminalBase::terminalTypeToString (uint16_t terminalType)
{
    // Each table lists names in code order, so a name's position equals the low byte of its
    // terminal type. The tables are function-local statics, built once on the first call.
    static const juce::StringArray usb{"UNDEFINED_USB", "STREAMING"};
    static const juce::StringArray input{"UNDEFINED_INPUT",
                                         "MICROPHONE",
                                         "DESKTOP_MICROPHONE",
                                         "PERSONAL_MICROPHONE",
                                         "OMNI_DIRECTIONAL_MICROPHONE",
                                         "MICROPHONE_ARRAY",
                                         "PROCESSING_MICROPHONE_ARRAY"};
    static const juce::StringArray output{"UNDEFINED_OUTPUT",           "SPEAKER",         "HEADPHONES",
                                          "HEAD_MOUNTED_DISPLAY_AUDIO", "DESKTOP_SPEAKER", "ROOM_SPEAKER",
                                          "COMMUNICATION_SPEAKER",      "LFE_SPEAKER"};
    static const juce::StringArray bidirectional{"UNDEFINED_BIDIRECTIONAL",
                                                 "HANDSET",
                                                 "HEADSET",
                                                 "SPEAKERPHONE_NO_ECHO_REDUCTION",
                                                 "ECHO_SUPPRESSING_SPEAKERPHONE",
                                                 "ECHO_CANCELLING_SPEAKERPHONE"};
    static const juce::StringArray telephony{"UNDEFINED_TELEPHONY", "PHONE_LINE", "TELEPHONE", "DOWN_LINE_PHONE"};
    static const juce::StringArray external{"UNDEFINED_EXTERNAL",
                                            "ANALOGUE_CONNECTOR",
                                            "DIGITAL_AUDIO_INTERFACE",
                                            "LINE_CONNECTOR",
                                            "LEGACY_AUDIO_CONNECTOR",
                                            "SPDIF_INTERFACE",
                                            "1394_DA_STREAM",
                                            "1394_DV_STREAM_SOUNDTRACK",
                                            "ADAT_LIGHTPIPE",
                                            "TDIF",
                                            "MADI"};
    static const juce::StringArray embedded{"UNDEFINED_EMBEDDED",
                                            "LEVEL_CALIBRATION_NOISE_SOURCE",
                                            "EQUALISATION_NOISE",
                                            "CD_PLAYER",
                                            "DAT",
                                            "DCC",
                                            "COMPRESSED_AUDIO_PLAYER",
                                            "ANALOGUE_TAPE",
                                            "PHONOGRAPH",
                                            "VCR_AUDIO",
                                            "VIDEO_DISK_AUDIO",
                                            "DVD_AUDIO",
                                            "TV_TUNER_AUDIO",
                                            "SATELLITE_RECEIVER_AUDIO",
                                            "CABLE_TUNER_AUDIO",
                                            "DSS_AUDIO",
                                            "RADIO_RECEIVER",
                                            "RADIO_TRANSMITTER",
                                            "MULTITRACK_RECORDER",
                                            "SYNTHESISER",
                                            "PIANO",
                                            "GUITAR",
                                            "DRUMS_RHYTHM",
                                            "OTHER_MUSICAL_INSTRUMENT"};

    // Checked first because its low byte 0xFF lies far past the 2 entries of the USB group, so the
    // table lookup would give INVALID.
    if (terminalType == 0x01FF)
        return "VENDOR_SPECIFIC";

    // Ordered by high byte: entry k serves codes 0x(k+1)00 to 0x(k+1)FF.
    static const juce::StringArray* const groups[] = {&usb,       &input,    &output,  &bidirectional,
                                                      &telephony, &external, &embedded};
    // The arithmetic runs in int after promotion. For example, 0x0603 gives group 5 (the external
    // table) and index 3 (LINE_CONNECTOR), and 0x0101 gives group 0, index 1 (STREAMING).
    const auto group = (terminalType >> 8) - 1;
    const auto index = terminalType & 0xFF;

    // Type 0x00xx gives group -1 and 0x08xx gives group 7, both outside the seven tables. Type
    // 0x0108 passes the group test, but index 8 exceeds the USB table's two names.
    if (group < 0 || group >= (int) juce::numElementsInArray (groups) || index >= groups[group]->size())
        return "INVALID";

    return (*groups[group])[index];
}
} // namespace UacLib
