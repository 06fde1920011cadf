/*
 * Joins three watchers for one bound widget. A replaced value model or node calls `rebind` with
 * the current service, and a withdrawn node sets the lock to missing. The service is held only
 * weakly, so a node replacement that arrives after the service is gone does not rebind.
 */
#include "ParameterBindingWatch.h"

ParameterBindingWatch::ParameterBindingWatch (juce::Component& widget, Rebind rebindToUse)
    : rebind (std::move (rebindToUse))
    , lock (widget)
    , modelWatch (
          [this] (const juce::ValueTree& param, std::shared_ptr<shared::ValueModelService> alive)
          {
              // A gone node is bound again, with the model then in place, when one takes its place.
              if (!nodeWatch.isGone())
                  rebind (param, std::move (alive));
          })
    , nodeWatch ([this] (const juce::ValueTree& replacement) { followNode (replacement); })
{
}

void ParameterBindingWatch::watch (const juce::ValueTree& param,
                                   const std::shared_ptr<shared::ValueModelService>& serviceToWatch)
{
    // An invalid node or a null service gives the node watch an empty tree, which stops it.
    const auto watching = param.isValid() && serviceToWatch != nullptr;
    service = watching ? serviceToWatch : nullptr;
    modelWatch.watch (param, serviceToWatch);
    nodeWatch.watch (watching ? param : juce::ValueTree());
    lock.setMissing (false);
}

void ParameterBindingWatch::followNode (const juce::ValueTree& replacement)
{
    if (!replacement.isValid())
    {
        lock.setMissing (true);
        return;
    }

    // When the service has expired, nothing is rebound and the widget keeps its current binding.
    if (auto alive = service.lock())
        rebind (replacement, std::move (alive));
}
