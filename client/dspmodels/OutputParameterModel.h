#pragma once

#include "BaseDspParameterModel.h"

/** The trim, delay and delay switch ("Trim", "Dly", "DlyOn") of one output channel. */
class OutputParameterModel final : public BaseDspParameterModel
{
public:
    /** `channel` is a child of the device's Outputs tree. */
    OutputParameterModel (juce::ValueTree channel, std::shared_ptr<shared::ValueModelService> service,
                          UndoManagerSource undoManager);
    ~OutputParameterModel() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OutputParameterModel)
};
