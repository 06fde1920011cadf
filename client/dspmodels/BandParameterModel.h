#pragma once

#include "BaseDspParameterModel.h"

#include <cstdint>

/** The filter type, gain, frequency and quality ("T", "G", "F", "Q") of one EQ band. */
class BandParameterModel final : public BaseDspParameterModel
{
public:
    /** `index` is the band's "index" as its owner read it; an invalid band registers nothing. */
    BandParameterModel (juce::ValueTree band, std::shared_ptr<shared::ValueModelService> service, int index,
                        UndoManagerSource undoManager);
    ~BandParameterModel() override;

    int getIndex() const { return index; }

    /** The band's filter type as read at construction (0 without a "T" parameter). */
    std::uint8_t getType() const { return type; }

private:
    std::uint8_t type = 0;
    int index = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BandParameterModel)
};
