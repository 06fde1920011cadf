#include "ParameterBindingWatch.h"

ParameterBindingWatch::ParameterBindingWatch (Rebind rebindToUse, std::function<void()> nodeMissingToUse)
    : rebind (std::move (rebindToUse))
    , nodeMissing (std::move (nodeMissingToUse))
    , modelWatch (rebind)
    , nodeWatch ([this] (const juce::ValueTree& replacement) { followNode (replacement); })
{
}

void ParameterBindingWatch::watch (const juce::ValueTree& param,
                                   const std::shared_ptr<shared::ValueModelService>& serviceToWatch)
{
    const auto watching = param.isValid() && serviceToWatch != nullptr;
    service = watching ? serviceToWatch : nullptr;
    modelWatch.watch (param, serviceToWatch);
    nodeWatch.watch (watching ? param : juce::ValueTree());
}

void ParameterBindingWatch::followNode (const juce::ValueTree& replacement)
{
    if (!replacement.isValid())
    {
        if (nodeMissing != nullptr)
            nodeMissing();

        return;
    }

    if (auto alive = service.lock())
        rebind (replacement, std::move (alive));
}
