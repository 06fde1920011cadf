#pragma once

#include <map>

namespace corvane::test
{
/** The user's order of the profiles a simulated device stores: every used slot holds one
    position in the list and no two hold the same one. Unused slots are in no list. Both
    simulated devices with profile slots keep their order by these rules. */
class SimulatedProfileOrder
{
public:
    /** The positions of the used slots, by slot. */
    using Positions = std::map<int, int>;

    /** The position a new profile takes: the lowest one that no used slot holds, which is the end
        of a list without gaps. */
    static int positionForNewProfile (const Positions& used);

    /** The other used slots whose positions change when `slot` moves from `from` to `to`, with
        their new positions: the profile leaves its place and is inserted at the new one, and the
        profiles between the two places close the gap, one step towards the old place. */
    static Positions othersAfterMove (const Positions& used, int slot, int from, int to);
};
} // namespace corvane::test
