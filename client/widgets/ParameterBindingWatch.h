#pragma once

#include "widgets/ParameterReplacementWatch.h"
#include "widgets/ValueModelWatch.h"

#include <functional>
#include <memory>

/** What a parameter widget's binding follows after it was made: the service replacing the value
    model that the node's `key` names (ValueModelWatch) and the service replacing the node itself
    (ParameterReplacementWatch). Either way the widget is bound again, to the node now in place,
    through `rebind`; `nodeMissing`, when given, hears that the node has gone with none in its
    place yet (the watch goes on, and the next one of its name is bound). Message thread. */
class ParameterBindingWatch
{
public:
    using Rebind = std::function<void (const juce::ValueTree& param, std::shared_ptr<shared::ValueModelService>)>;

    explicit ParameterBindingWatch (Rebind rebind, std::function<void()> nodeMissing = nullptr);

    /** Watches that node and its model in that service, replacing any earlier watch; an invalid
        node or a null service stops watching. */
    void watch (const juce::ValueTree& param, const std::shared_ptr<shared::ValueModelService>& service);

private:
    void followNode (const juce::ValueTree& replacement);

    Rebind rebind;
    std::function<void()> nodeMissing;
    std::weak_ptr<shared::ValueModelService> service;
    ValueModelWatch modelWatch;
    ParameterReplacementWatch nodeWatch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterBindingWatch)
};
