/*
 * Holds a processor's value-model service, unregisters the processor from its parent node on
 * destruction, and resolves a param's value model through its key.
 */
#include "ExProcessor.h"

#include "EuCon/EuNode.h"

#include "model/IDs.h"

ExProcessor::ExProcessor (std::shared_ptr<shared::ValueModelService> service)
    : valueModels (std::move (service))
{
}

ExProcessor::~ExProcessor()
{
    EuNode* node = nullptr;

    // Unregisters only when GetParent returns 0 and gives a node; an unregistered processor skips
    // this.
    if (GetParent (&node) == 0 && node != nullptr)
        node->UnregisterProcessor (*this);

    valueModels.reset();
}

int ExProcessor::OnConfirmValueCallback (tEVT, unsigned int, unsigned int, unsigned int, unsigned int,
                                         EuPrimitiveControl*, unsigned short, void*)
{
    return 0;
}

int ExProcessor::OnPrimitiveCallback (tEVT, unsigned int, unsigned int, unsigned int, unsigned int, EuPrimitiveControl*,
                                      unsigned short, void*)
{
    return 0;
}

std::shared_ptr<shared::ValueModel> ExProcessor::getParamValueModel (const juce::ValueTree& param) const
{
    if (valueModels == nullptr || !param.isValid())
        return {};

    const auto& key = param.getProperty (shared::IDs::key);

    // Without this check, a missing key would convert to 0 and look up the model under key 0.
    if (key.isVoid())
        return {};

    return valueModels->getValueModel ((int) key);
}
