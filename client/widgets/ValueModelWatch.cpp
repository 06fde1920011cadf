/*
 * Keeps one listener registration on a value-model service for one parameter node, and calls the
 * rebind function when the model under that node's key changes; watch() sets the binding, stop()
 * undoes it, and the destructor stops.
 */
#include "ValueModelWatch.h"

#include "ParameterNode.h"

ValueModelWatch::ValueModelWatch (
    std::function<void (const juce::ValueTree&, std::shared_ptr<shared::ValueModelService>)> rebindToUse)
    : rebind (std::move (rebindToUse))
{
    jassert (rebind != nullptr);
}

ValueModelWatch::~ValueModelWatch()
{
    stop();
}

void ValueModelWatch::stop()
{
    // A service that has gone took its listeners with it.
    if (auto alive = service.lock(); alive != nullptr && alive.get() == watched)
        alive->removeListener (this);

    service.reset();
    watched = nullptr;
    param = {};
}

void ValueModelWatch::watch (const juce::ValueTree& paramToWatch,
                             const std::shared_ptr<shared::ValueModelService>& serviceToWatch)
{
    const auto newKey = ParameterNode::getKey (paramToWatch);

    if (serviceToWatch == nullptr || !newKey)
    {
        stop();
        return;
    }

    // The same binding again (a rebind from inside a report) keeps its place among the listeners.
    if (serviceToWatch.get() == watched && *newKey == key && paramToWatch == param)
        return;

    stop();
    param = paramToWatch;
    key = *newKey;
    service = serviceToWatch;
    watched = serviceToWatch.get();
    watched->addListener (this);
}

void ValueModelWatch::valueModelChanged (int id)
{
    // Reports for other ids are ignored: with key 3, a change to model 7 does nothing.
    if (id != key)
        return;

    if (auto alive = service.lock(); alive != nullptr && alive.get() == watched)
    {
        // The node is copied first because rebind may call watch() with another node, which
        // replaces param while it is still in use.
        const auto node = param;
        rebind (node, alive);
    }
}
