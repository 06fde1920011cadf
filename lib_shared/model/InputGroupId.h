#pragma once

/** The monitor mixer's input groups. */
namespace shared::mixer
{
/** An input group, equal to a mixer `Pair`'s "groupIndex"; usable as an unordered_map key. */
enum InputGroupId : int
{
    DAW = 0,
    MIC = 1,
    OPT = 2
};
} // namespace shared::mixer
