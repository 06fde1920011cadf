#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Reports changes of the scale of the display that a component sits on: when the component
    moves or resizes onto a display of another scale, the callback runs first, then every
    listener once. */
class ScalingWatcher : public juce::ComponentListener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void scalingChanged (juce::Component* component, const float& scale) = 0;
    };

    /** Watches the component (not owned); with a null component nothing is watched and the
        callback is dropped. */
    ScalingWatcher (juce::Component* componentToWatch, std::function<void (float)> onScaleChanged);
    ~ScalingWatcher() override;

    /** A listener already in the list is not added twice. */
    void addListener (Listener*);
    void removeListener (Listener*);

    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;

    juce::ListenerList<Listener, juce::Array<Listener*, juce::CriticalSection>> listeners;
    float currentScale = 1.0f;

private:
    juce::Component* component;
    std::function<void (float)> callback;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ScalingWatcher)
    JUCE_DECLARE_NON_COPYABLE (ScalingWatcher)
};
