#include "SoundId/SoundIdLegacy.h"

namespace SoundIdLegacy
{
using namespace shared::OutputIds;

const std::map<juce::String, OUTPUTS> nameToId{
    {"MASTER", MASTER}, {"L", L},     {"LEFT", L},  {"R", R},     {"RIGHT", R}, {"C", C},     {"LFE", SUB},
    {"SUB", SUB},       {"LS", LS},   {"RS", RS},   {"LRS", LRS}, {"RRS", RRS}, {"LW", LW},   {"RW", RW},
    {"LTF", LTF},       {"RTF", RTF}, {"LTM", LTM}, {"RTM", RTM}, {"LTR", LTR}, {"RTR", RTR},
};
} // namespace SoundIdLegacy
