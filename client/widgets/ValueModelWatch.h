#pragma once

#include "values/ValueModelService.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>

/** Rebinds a parameter widget when the value model its `param` names is added, replaced or
    removed in the client's value-model service after the widget was bound: the widget binds the
    same node again, so it never keeps a model the device no longer has (its own reference keeps
    an old model alive until then). Watches nothing without a service or a key. Message thread. */
class ValueModelWatch : private shared::ValueModelService::Listener
{
public:
    /** `rebind` binds the watched node again (it may call watch() with the same node). */
    explicit ValueModelWatch (
        std::function<void (const juce::ValueTree& param, std::shared_ptr<shared::ValueModelService> service)> rebind);
    ~ValueModelWatch() override;

    /** Watches the model of that node's `key` in that service, replacing any earlier watch. */
    void watch (const juce::ValueTree& param, const std::shared_ptr<shared::ValueModelService>& service);

private:
    void valueModelChanged (int id) override;
    void stop();

    std::function<void (const juce::ValueTree&, std::shared_ptr<shared::ValueModelService>)> rebind;
    juce::ValueTree param;
    std::weak_ptr<shared::ValueModelService> service;
    shared::ValueModelService* watched = nullptr;
    int key = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueModelWatch)
};
