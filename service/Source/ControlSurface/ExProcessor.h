#pragma once

#include "EuCon/EuProcessor.h"

#include "values/ValueModel.h"
#include "values/ValueModelService.h"
#include <juce_data_structures/juce_data_structures.h>

#include <memory>

/** The base of every processor and channel strip of the bridge: an EuCon processor that knows the
    value models of its device, so that its controls can constrain what they write. */
class ExProcessor : public EuProcessor
{
public:
    /** `valueModels` may be empty: then no control writes surface changes into the tree. */
    explicit ExProcessor (std::shared_ptr<shared::ValueModelService> valueModels);

    /** Leaves the node the processor is registered with, if any. */
    ~ExProcessor() override;

    int OnConfirmValueCallback (tEVT event, unsigned int, unsigned int controlId, unsigned int index,
                                unsigned int primitiveId, EuPrimitiveControl* primitive, unsigned short value,
                                void* userData) override;

    int OnPrimitiveCallback (tEVT event, unsigned int, unsigned int controlId, unsigned int index,
                             unsigned int primitiveId, EuPrimitiveControl* primitive, unsigned short value,
                             void* userData) override;

    /** The value model named by the param's "key"; empty without a service, a valid param, a key,
        or a model under that key. */
    std::shared_ptr<shared::ValueModel> getParamValueModel (const juce::ValueTree& param) const;

protected:
    std::shared_ptr<shared::ValueModelService> valueModels;

    JUCE_DECLARE_NON_COPYABLE (ExProcessor)
};
