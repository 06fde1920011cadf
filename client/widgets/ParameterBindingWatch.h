#pragma once

#include "widgets/MissingParameterLock.h"
#include "widgets/ParameterReplacementWatch.h"
#include "widgets/ValueModelWatch.h"

#include <functional>
#include <memory>

/** What a parameter widget's binding follows after it was made: the service replacing the value
    model that the node's `key` names (ValueModelWatch) and the service replacing or withdrawing the
    node, by itself or with a node above it (ParameterReplacementWatch). A node or model replaced
    binds the widget again, to the node now in place, through `rebind`. While the node is gone with
    none in its place the widget is disabled (MissingParameterLock), and a binding ends that: the
    enablement last wished for it comes back. Message thread. */
class ParameterBindingWatch
{
public:
    using Rebind = std::function<void (const juce::ValueTree& param, std::shared_ptr<shared::ValueModelService>)>;

    /** `widget` is the bound widget, made before it has a parent. */
    ParameterBindingWatch (juce::Component& widget, Rebind rebind);

    /** Watches that node and its model in that service, replacing any earlier watch; an invalid
        node or a null service stops watching. Either way the widget is no longer missing its node. */
    void watch (const juce::ValueTree& param, const std::shared_ptr<shared::ValueModelService>& service);

    /** True while the bound node is gone, or the widget said its binding misses something; an edit
        then reaches nobody and is not written. */
    bool isMissing() const { return lock.isMissing(); }

    /** Lets a widget whose binding misses something else (a slider without its value model) be
        disabled the same way. */
    void setMissing (bool missing) { lock.setMissing (missing); }

    /** The enablement the widget wishes for itself (a read-only node disables it), kept while its
        node is missing (MissingParameterLock). */
    void setWanted (bool enabled) { lock.setWanted (enabled); }

private:
    void followNode (const juce::ValueTree& replacement);

    Rebind rebind;
    std::weak_ptr<shared::ValueModelService> service;
    MissingParameterLock lock;
    ValueModelWatch modelWatch;
    ParameterReplacementWatch nodeWatch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterBindingWatch)
};
