/*
 * Follows one component's position and notices when the display under it has a different scale. On
 * each move or resize, it looks up the display at the component's screen position. If that
 * display's scale differs from currentScale, it stores the new scale, runs the callback and then
 * notifies the listeners.
 */
#include "ScalingWatcher.h"

#include "WindowDisplays.h"

ScalingWatcher::ScalingWatcher (juce::Component* componentToWatch, std::function<void (float)> onScaleChanged)
    : component (componentToWatch)
{
    if (component == nullptr)
        return;

    component->addComponentListener (this);
    callback = std::move (onScaleChanged);
}

ScalingWatcher::~ScalingWatcher()
{
    if (component != nullptr)
        component->removeComponentListener (this);

    callback = nullptr;
    listeners.clear();
}

void ScalingWatcher::addListener (Listener* listener)
{
    listeners.add (listener);
}

void ScalingWatcher::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

void ScalingWatcher::componentMovedOrResized (juce::Component& moved, bool, bool)
{
    if (&moved != component)
        return;

    const auto displays = WindowDisplays::get().getDisplays();
    const auto* display = WindowDisplays::getDisplayForPoint (displays, component->getScreenPosition());

    // On no display nothing is reported and currentScale keeps its value.
    if (display == nullptr)
        return;

    // Compared exactly, so 1.5 followed by 1.5 reports nothing, while 1.5 followed by 2.0 reports
    // once.
    const auto scale = (float) display->scale;

    if (scale == currentScale)
        return;

    currentScale = scale;

    if (callback)
        callback (scale);

    listeners.call ([this] (Listener& l) { l.scalingChanged (component, currentScale); });
}
