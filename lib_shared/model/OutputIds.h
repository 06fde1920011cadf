#pragma once

/** Ids of the flagship's outputs and of its speaker groups, as stored in the device tree. */
namespace shared::OutputIds
{
/** The "outputId" of an output channel: output n is the n-th output after the master. */
enum OUTPUTS : int
{
    MASTER = 0,
    L = 1,
    R = 2,
    C = 3,
    SUB = 4,
    LS = 5,
    RS = 6,
    LRS = 7,
    RRS = 8,
    LW = 9,
    RW = 10,
    LTF = 11,
    RTF = 12,
    LTM = 13,
    RTM = 14,
    LTR = 15,
    RTR = 16
};

/** The values stored in an output channel's "groupIndex". The device models write 5 for the
    headphones and 6 for the master; neither is a speaker group (see isSpeakerGroup). */
enum OUTPUT_GROUPS : int
{
    HEIGHTS = 0,
    SIDES = 1,
    FRONTS = 2,
    SUBS = 3,
    STEREO = 4,
    HEADPHONES = 5,
    MASTER_GROUP = 6
};

/** The group value that views use for an output outside every speaker group. */
constexpr OUTPUT_GROUPS noSpeakerGroup = HEADPHONES;

/** True for the speaker groups 0 to 4; every other stored value means no speaker group. */
constexpr bool isSpeakerGroup (int groupIndex) noexcept
{
    return groupIndex >= HEIGHTS && groupIndex <= STEREO;
}
} // namespace shared::OutputIds
