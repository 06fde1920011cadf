#pragma once

#include "BandParameterModel.h"
#include "BaseDspParameterModel.h"

#include <memory>
#include <vector>

/** The crossover, crossover switch and coefficient mode of one room-correction channel, with
    one band model per EQ band the editor shows: the bands below the device's band limit and
    at most one low-shelf and one high-shelf band beyond it. The band list is fixed at
    construction. */
class DspParameterModel final : public BaseDspParameterModel
{
public:
    /** `channel` is a child of the device's RoomCorrection tree. */
    DspParameterModel (juce::ValueTree channel, std::shared_ptr<shared::ValueModelService> service,
                       UndoManagerSource undoManager);
    ~DspParameterModel() override;

    size_t getNumBands() const { return bands.size(); }

    /** The i-th band model in list order (not the band's "index"), or null when out of range. */
    BandParameterModel* getBandParameterModel (int i) const;

    /** Whether the channel runs on coefficients: true when "coefMd" is absent or read-only. */
    bool getCoeffMode() const;

    /** The number of user bands when the channel's RoomCorrection tree does not say. */
    static constexpr int defaultBandLimit = 16;

private:
    std::vector<std::unique_ptr<BandParameterModel>> bands;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DspParameterModel)
};
