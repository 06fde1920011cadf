#pragma once

#include "parameters/ParameterModel.h"

#include <cstdint>
#include <map>
#include <memory>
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

    /** Writes the number of visible `bands` into `add` when it differs, tree only, so that the
        rule does not run again. */
    static void keepCount (const std::vector<RoomCorrectionFilterState*>& bands, shared::ParameterModel<int>& add);

    /** Bands 0 to `limit` - 1 of `channel` from a model's map keyed channel << 8 | band. */
    template <typename State>
    static std::vector<RoomCorrectionFilterState*> userBands (const std::map<uint32_t, std::unique_ptr<State>>& states,
                                                              int channel, int limit)
    {
        std::vector<RoomCorrectionFilterState*> bands;

        for (int band = 0; band < limit; ++band)
            if (const auto found = states.find ((uint32_t) (channel << 8 | band)); found != states.end())
                bands.push_back (found->second.get());

        return bands;
    }
};
