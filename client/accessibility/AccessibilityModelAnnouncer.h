#pragma once

#include "parameters/PropertyListener.h"
#include "values/ValueModelService.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

/** Makes screen readers speak what happens to the device while the user is not at the control
    in question: that a device has been connected, and every change of the master volume, mute,
    dim, mono and polarity, of the first two microphone inputs and of the selected profile, from
    wherever the change comes. One process-wide component that paints nothing; the main component
    adds it as a child and hands it every device update. Message thread only. */
class AccessibilityModelAnnouncer : public juce::Component, private juce::DeletedAtShutdown
{
public:
    /** A watch on one `param` node's value, optionally linked to the control that shows it. */
    class BaseHandler
    {
    public:
        virtual ~BaseHandler();

        /** The control on screen that shows the parameter (not owned; null when none). */
        void addComponent (juce::Component* componentToLink) { component = componentToLink; }
        juce::Component* getComponent() const noexcept { return component; }

        /** Posts the text unless the linked control has the keyboard focus. */
        void announceIfNotFocused (const juce::String& text) const;

    protected:
        juce::Component::SafePointer<juce::Component> component;
        std::unique_ptr<shared::PropertyListener> listener;
    };

    /** Calls a function with the parameter's value, now and at every change. */
    class Handler : public BaseHandler
    {
    public:
        Handler (const juce::ValueTree& param, std::function<void (const juce::var&)> function);
    };

    /** Speaks "On" or "Off" + ", " + name + ", button". */
    class ButtonHandler : public BaseHandler
    {
    public:
        ButtonHandler (const juce::String& spokenName, const juce::ValueTree& param);
    };

    /** Speaks the value, six significant digits, + unit + ", " + name + ", slider"; silent for a
        param without a `key` or whose key names no value model. */
    class SliderHandler : public BaseHandler
    {
    public:
        SliderHandler (const juce::String& spokenName, const juce::ValueTree& param,
                       std::shared_ptr<shared::ValueModelService> service);

        /** A value as spoken: general notation, six significant digits, no trailing zeros. */
        static juce::String formatValue (float value);
    };

    /** The one instance, created on first use and deleted when JUCE shuts down. */
    static AccessibilityModelAnnouncer& getInstance();

    /** Registers the handlers of a device (a `Device` tree) afresh, dropping the earlier ones.
        A device that is new (another node uid or device key than the last one) is announced as
        connected and its current values are spoken; the same device again is rebound silently.
        A tree without `State` (the device is gone) registers nothing and forgets the device. */
    static void deviceUpdate (const juce::ValueTree& device, std::shared_ptr<shared::ValueModelService> service);

    /** Appends a handler under a stored parameter name. */
    static void addHandler (const juce::String& name, std::unique_ptr<BaseHandler> handler);

    /** Links the control to the handler at that position under the name; a position outside the
        registered handlers links nothing (an entry for the name is made all the same). */
    static void linkComponent (const juce::String& name, juce::Component* component, int position);

    /** Posts through the announcement sink in force (AnnouncementSink), unless muted. */
    static void post (const juce::String& text);

    /** The handlers registered under a name (tests). */
    static int getNumHandlers (const juce::String& name);

    /** The control linked to the handler at that position under the name, or null (tests). */
    static juce::Component* getLinkedComponent (const juce::String& name, int position);

    /** The spoken name of a device without a name. */
    static constexpr const char* unknownDeviceName = "UNKNOWN-DEVICE";

    ~AccessibilityModelAnnouncer() override;

private:
    AccessibilityModelAnnouncer();

    void registerHandlers (const juce::ValueTree& state, std::shared_ptr<shared::ValueModelService> service);

    std::map<juce::String, std::vector<std::unique_ptr<BaseHandler>>> handlers;
    bool muted = false;
    bool hasDevice = false;
    std::optional<juce::int64> deviceUid;
    int deviceKey = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AccessibilityModelAnnouncer)
};
