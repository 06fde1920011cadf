#pragma once

#include <vector>

class RoomCorrectionFilterState;

/** The rule that shows and hides a channel's parametric bands: among the user's bands (the
    first "maxFBands" of a channel) a Parametric band is visible, a Bypass band hidden, and any
    other type is left alone. */
class VisibleFilterBands
{
public:
    /** Walks `bands` upwards once, showing hidden bands (1000 Hz, 0 dB, then Parametric) while
        fewer than `wanted` are visible and hiding visible ones while more are; `wanted` is
        limited to the number of bands. Every write notifies on change. */
    static void show (const std::vector<RoomCorrectionFilterState*>& bands, int wanted);

    /** The number of Parametric bands among `bands`. */
    static int count (const std::vector<RoomCorrectionFilterState*>& bands);
};
