/*
 * Pure helpers over a slot-to-position map: where a new profile goes, and which other profiles
 * shift when one moves. Neither helper changes the map.
 */
#include "testing/SimulatedProfileOrder.h"

#include <set>

namespace corvane::test
{
int SimulatedProfileOrder::positionForNewProfile (const Positions& used)
{
    std::set<int> held;

    for (const auto& [slot, position] : used)
        held.insert (position);

    int position = 0;

    // The lowest free position wins: held {0, 1, 3} gives 2, and an empty map gives 0.
    while (held.count (position) > 0)
        ++position;

    return position;
}

SimulatedProfileOrder::Positions SimulatedProfileOrder::othersAfterMove (const Positions& used, int slot, int from,
                                                                         int to)
{
    Positions changed;

    for (const auto& [other, at] : used)
    {
        if (other == slot)
            continue;

        // Moving from 1 to 3 shifts the profiles at 2 and 3 down to 1 and 2. When from equals to,
        // nothing changes.
        if (from < to && at > from && at <= to)
            changed[other] = at - 1;
        else if (to < from && at >= to && at < from)
            changed[other] = at + 1;
    }

    return changed;
}
} // namespace corvane::test
