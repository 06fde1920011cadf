/*
 * Holds the shared room-correction tables and maps a sample-rate slot to the name of its
 * coefficient param.
 */
#include "Device/USB/Common/RoomCorrectionVocabulary.h"

#include "model/IDs.h"

namespace IDs = shared::IDs;

// One row per band index: bands 0 to 7 double from 50 to 6400 Hz, and bands 8 to 16 rise by 1000
// Hz from 7000 to 15000 Hz, all at Q 2.0; bands 17 to 19 use Q 0.707, and every gain is 0 dB. The
// array's size fixes the count, so an extra row fails to compile and a missing one is zero-filled.
const std::array<RoomCorrectionVocabulary::DefaultFilterState, RoomCorrectionVocabulary::bandsPerChannel>
    RoomCorrectionVocabulary::defaultFilterStates{
        {{8, 50, 0.0f, 2.0f},     {8, 100, 0.0f, 2.0f},    {8, 200, 0.0f, 2.0f},     {8, 400, 0.0f, 2.0f},
         {8, 800, 0.0f, 2.0f},    {8, 1600, 0.0f, 2.0f},   {8, 3200, 0.0f, 2.0f},    {8, 6400, 0.0f, 2.0f},
         {11, 7000, 0.0f, 2.0f},  {11, 8000, 0.0f, 2.0f},  {11, 9000, 0.0f, 2.0f},   {11, 10000, 0.0f, 2.0f},
         {11, 11000, 0.0f, 2.0f}, {11, 12000, 0.0f, 2.0f}, {11, 13000, 0.0f, 2.0f},  {11, 14000, 0.0f, 2.0f},
         {11, 15000, 0.0f, 2.0f}, {4, 25, 0.0f, 0.707f},   {6, 12800, 0.0f, 0.707f}, {6, 12800, 0.0f, 0.707f}}};

const juce::StringArray RoomCorrectionVocabulary::channelNames{"LEFT",
                                                               "RIGHT",
                                                               "CENTER",
                                                               "SUB",
                                                               "LEFT SURROUND",
                                                               "RIGHT SURROUND",
                                                               "LEFT REAR SURROUND",
                                                               "RIGHT REAR SURROUND",
                                                               "LEFT WIDE",
                                                               "RIGHT WIDE",
                                                               "LEFT TOP FRONT",
                                                               "RIGHT TOP FRONT",
                                                               "LEFT TOP MID",
                                                               "RIGHT TOP MID",
                                                               "LEFT TOP REAR",
                                                               "RIGHT TOP REAR"};

// Parallel to channelNames with the same index: channel 4 is "SUB" there and "LFE" here.
const juce::StringArray RoomCorrectionVocabulary::smpteOutputNames{
    "L", "R", "C", "LFE", "LS", "RS", "LRS", "RRS", "LW", "RW", "LTF", "RTF", "LTM", "RTM", "LTR", "RTR"};

const juce::String& RoomCorrectionVocabulary::coefficientParameterName (int slot)
{
    // The names are listed in the order of SAMPLE_RATES, so slot 1 names the 48000 Hz text; the
    // array is built once, on the first call.
    static const juce::String names[] = {IDs::coef44_1, IDs::coef48, IDs::coef88_2, IDs::coef96};
    // A slot out of range is clamped, not refused: -1 gives the 44.1 kHz name and 7 gives the 96
    // kHz one.
    return names[juce::jlimit (0, 3, slot)];
}
