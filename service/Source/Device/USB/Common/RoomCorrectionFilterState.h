#pragma once

#include "parameters/ParameterModel.h"

#include <functional>
#include <memory>

/** One EQ band of a room-correction channel: its type "T", frequency "F", gain "G" and Q "Q"
    params on the band's `Band` node, created in that order. A change of any of them through the
    tree (or a notified write) calls `onChange` when it is set. */
class RoomCorrectionFilterState
{
public:
    using Model = std::shared_ptr<shared::ValueModel>;

    RoomCorrectionFilterState (juce::ValueTree band, Model typeModel, Model frequencyModel, Model gainModel,
                               Model qualityModel);
    virtual ~RoomCorrectionFilterState() = default;

    /** Sets the four values with `kind`, in the order T, F, G, Q. */
    void set (int type, int frequency, float gain, float quality, shared::ParameterModelBase::NotificationType kind);

    /** Sets `editable` of the Q param node. */
    void setQualityEditable (bool editable);

    shared::ParameterModel<int> type;
    shared::ParameterModel<int> frequency;
    shared::ParameterModel<float> gain;
    shared::ParameterModel<float> quality;

    std::function<void()> onChange;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoomCorrectionFilterState)
};
