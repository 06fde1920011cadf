#pragma once

#include <juce_core/juce_core.h>

#include <array>

/** The room-correction names and tables the flagship's and the compact device's models share:
    one default band, the flagship's default bands and channel names, and the sample-rate slots
    of the coefficient texts. */
struct RoomCorrectionVocabulary
{
    /** One row of a default band table. */
    struct DefaultFilterState
    {
        int type;
        int frequency;
        float gain;
        float quality;
    };

    static constexpr int bandsPerChannel = 20;

    /** The flagship's user bands: "maxFBands". */
    static constexpr int flagshipVisibleLimit = 16;

    /** The flagship's default bands 0 to 19. */
    static const std::array<DefaultFilterState, bandsPerChannel> defaultFilterStates;

    /** The flagship's channel names and short names, by channel index - 1. */
    static const juce::StringArray channelNames;
    static const juce::StringArray smpteOutputNames;

    /** The sample-rate slots 0 to 3 of the coefficient params and their rates. */
    static constexpr std::array<int, 4> sampleRateIndices{0, 1, 2, 3};
    static constexpr std::array<double, 4> SAMPLE_RATES{44100.0, 48000.0, 88200.0, 96000.0};

    /** The coefficient param of a sample-rate slot. */
    static const juce::String& coefficientParameterName (int slot);
};
