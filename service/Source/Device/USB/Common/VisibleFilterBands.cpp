/*
 * Counts and adjusts the Parametric or Bypass type of a channel's user bands. show moves the
 * number of Parametric bands toward a target, count tallies them, and keepCount copies that tally
 * silently into a counter parameter.
 */
#include "Device/USB/Common/VisibleFilterBands.h"

#include "Device/USB/Common/RoomCorrectionFilterState.h"
#include "eq/FilterIds.h"

using shared::ParameterModelBase;
namespace FilterIds = shared::FilterIds;

void VisibleFilterBands::show (const std::vector<RoomCorrectionFilterState*>& bands, int wanted)
{
    // The target is capped at the band count, so asking for 10 of 4 bands shows all 4.
    const auto limit = juce::jmin (wanted, (int) bands.size());
    auto visible = count (bands);

    // One pass in band order: with bands Parametric, Bypass, Bypass and wanted 2, visible starts
    // at 1, band 1 is shown, and band 2 stays hidden.
    for (auto* band : bands)
    {
        const auto type = band->type.currentValue;

        if (visible < limit && type == FilterIds::bypass)
        {
            band->frequency.setValue (1000, ParameterModelBase::notifyOnChange);
            band->gain.setValue (0.0f, ParameterModelBase::notifyOnChange);
            band->type.setValue ((int) FilterIds::parametric, ParameterModelBase::notifyOnChange);
            ++visible;
        }
        else if (visible > limit && type == FilterIds::parametric)
        {
            band->type.setValue ((int) FilterIds::bypass, ParameterModelBase::notifyOnChange);
            --visible;
        }
    }
}

int VisibleFilterBands::count (const std::vector<RoomCorrectionFilterState*>& bands)
{
    int visible = 0;

    for (const auto* band : bands)
        visible += band->type.currentValue == FilterIds::parametric ? 1 : 0;

    return visible;
}

void VisibleFilterBands::keepCount (const std::vector<RoomCorrectionFilterState*>& bands,
                                    shared::ParameterModel<int>& add)
{
    const auto visible = count (bands);

    if (add.currentValue != visible)
        add.setValue (visible, ParameterModelBase::silent);
}
