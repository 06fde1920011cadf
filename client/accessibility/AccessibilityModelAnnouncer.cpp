/*
 * Turns changes of watched parameter nodes in a device's value tree into spoken announcements.
 * deviceUpdate drops every handler, then registerHandlers builds a button, slider or plain watch
 * for each parameter it finds and files it in a map of lists keyed by parameter name, where
 * linkComponent later ties a list position to an on-screen control. Each watch reports through
 * announceIfNotFocused, which stays silent while the linked control (or a child of it) has
 * keyboard focus, and then post, which drops the text while the instance is muted and otherwise
 * hands it to the AnnouncementSink in force. All state lives on the one instance reached through
 * getInstance.
 */
#include "AccessibilityModelAnnouncer.h"

#include "AnnouncementSink.h"
#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"

#include <cstdio>

namespace
{
namespace IDs = shared::IDs;
using shared::ValueTreeHelpers::findParam;
using shared::ValueTreeHelpers::getChildWithIndex;

// Set by getInstance and cleared by the destructor only while it still points at the object being
// destroyed.
AccessibilityModelAnnouncer* theInstance = nullptr;
} // namespace

//==============================================================================
AccessibilityModelAnnouncer::BaseHandler::~BaseHandler() = default;

void AccessibilityModelAnnouncer::BaseHandler::announceIfNotFocused (const juce::String& text) const
{
    // A handler with no linked control, or whose control has been deleted so the SafePointer reads
    // null, always posts.
    if (component != nullptr)
        if (auto* handler = component->getAccessibilityHandler(); handler != nullptr && handler->hasFocus (true))
            return;

    AccessibilityModelAnnouncer::post (text);
}

AccessibilityModelAnnouncer::Handler::Handler (const juce::ValueTree& param,
                                               std::function<void (const juce::var&)> function)
{
    // The listener is held in the base, so every handler kind is owned and destroyed the same way
    // through a BaseHandler pointer.
    listener = std::make_unique<shared::PropertyListener> (param, IDs::value, std::move (function), true);
}

AccessibilityModelAnnouncer::ButtonHandler::ButtonHandler (const juce::String& spokenName, const juce::ValueTree& param)
{
    // The tail is built once; for spokenName "Mute" and a true value the text is "On, Mute,
    // button".
    const auto tail = ", " + spokenName + ", button";
    listener = std::make_unique<shared::PropertyListener> (
        param, IDs::value,
        [this, tail] (const juce::var& value)
        { announceIfNotFocused (juce::String ((bool) value ? "On" : "Off") + tail); },
        true);
}

AccessibilityModelAnnouncer::SliderHandler::SliderHandler (const juce::String& spokenName, const juce::ValueTree& param,
                                                           std::shared_ptr<shared::ValueModelService> service)
{
    // Without its value model there is no unit to speak, and the parameter is not announced.
    if (!param.hasProperty (IDs::key) || service == nullptr)
        return;

    const auto model = service->getValueModel ((int) param[IDs::key]);

    // With no model the listener stays null, yet the handler is still registered and keeps its
    // position for linkComponent.
    if (model == nullptr)
        return;

    // The unit follows the number with no space of its own: value -12.5, units "dB", name "Volume"
    // gives "-12.5dB, Volume, slider".
    const auto tail = model->displayUnits.toString() + ", " + spokenName + ", slider";
    listener = std::make_unique<shared::PropertyListener> (
        param, IDs::value,
        [this, tail] (const juce::var& value) { announceIfNotFocused (formatValue ((float) value) + tail); }, true);
}

juce::String AccessibilityModelAnnouncer::SliderHandler::formatValue (float value)
{
    char text[32];
    // %g keeps six significant digits and drops trailing zeros: 0.1f widened to double prints
    // "0.1", and 1234567 prints "1.23457e+06"; 32 bytes holds any such result.
    std::snprintf (text, sizeof (text), "%g", (double) value);
    return text;
}

//==============================================================================
AccessibilityModelAnnouncer::AccessibilityModelAnnouncer()
    : juce::Component ("AccessibilityModelAnnouncer")
{
    // Kept out of the accessibility tree and transparent to the mouse, so it never hides or blocks
    // the controls it speaks for.
    setAccessible (false);
    setInterceptsMouseClicks (false, false);
}

AccessibilityModelAnnouncer::~AccessibilityModelAnnouncer()
{
    if (theInstance == this)
        theInstance = nullptr;
}

AccessibilityModelAnnouncer& AccessibilityModelAnnouncer::getInstance()
{
    // Deleted with everything else that JUCE deletes when it shuts down.
    if (theInstance == nullptr)
        theInstance = new AccessibilityModelAnnouncer();

    return *theInstance;
}

void AccessibilityModelAnnouncer::post (const juce::String& text)
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto& instance = getInstance();

    // muted is set only inside deviceUpdate's scope, so outside it every post is spoken.
    if (instance.muted)
        return;

    AnnouncementSink::get().announce (text, juce::AccessibilityHandler::AnnouncementPriority::high);
}

void AccessibilityModelAnnouncer::deviceUpdate (const juce::ValueTree& device,
                                                std::shared_ptr<shared::ValueModelService> service)
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto& instance = getInstance();

    // Every update rebinds from scratch, so that position 0 always names the controls of the
    // device on screen; the master panel links its controls again after this.
    instance.handlers.clear();
    const auto state = device.getChildWithName (IDs::State);

    if (!state.isValid())
    {
        // Forgetting the device makes the next tree with a State count as new, even with the same
        // uid and key.
        instance.hasDevice = false;
        return;
    }

    // Node uid 0 is a real id: a device without a node (or a node without a uid) has none.
    const auto node = shared::ValueTreeHelpers::getParentOfType (device, IDs::Node);
    const auto uid =
        node.hasProperty (IDs::uid) ? std::optional<juce::int64> ((juce::int64) node[IDs::uid]) : std::nullopt;
    const auto key = (int) device[IDs::key];
    // Example: first device uid 3, key 1 is new; the same pair again is not; key 2 under uid 3 is
    // new again. Two devices without a uid compare equal on that part.
    const bool isNew = !instance.hasDevice || uid != instance.deviceUid || key != instance.deviceKey;

    instance.hasDevice = true;
    instance.deviceUid = uid;
    instance.deviceKey = key;

    // The device filter reports the same device many times: only a new one is spoken.
    const juce::ScopedValueSetter<bool> silence (instance.muted, !isNew);

    // For a repeated device this post returns early, and any post made while its handlers are
    // registered below is silenced the same way.
    post (device.getProperty (IDs::name, unknownDeviceName).toString() + " has been connected");
    instance.registerHandlers (state, std::move (service));
}

void AccessibilityModelAnnouncer::registerHandlers (const juce::ValueTree& state,
                                                    std::shared_ptr<shared::ValueModelService> service)
{
    // The master output is the first child of Outputs; a control whose param is not found fails
    // the isValid checks below and gets no handler.
    const auto masterOutput = getChildWithIndex (state.getChildWithName (IDs::Outputs), 0);
    const auto masterInput = state.getChildWithName (IDs::RoomCorrection).getChildWithName (IDs::MasterInput);
    const auto inputs = state.getChildWithName (IDs::Inputs);
    const auto profiles = state.getChildWithName (IDs::Profiles);

    const auto addSlider = [&] (const juce::String& name, const juce::ValueTree& below, const juce::String& spoken)
    {
        if (auto param = findParam (below, name); param.isValid())
            addHandler (name, std::make_unique<SliderHandler> (spoken, param, service));
    };

    const auto addButton = [&] (const juce::String& name, const juce::ValueTree& below, const juce::String& spoken)
    {
        if (auto param = findParam (below, name); param.isValid())
            addHandler (name, std::make_unique<ButtonHandler> (spoken, param));
    };

    addSlider (IDs::volume, masterOutput, "Volume");
    addButton (IDs::mute, masterOutput, "Mute");
    addButton (IDs::dim, masterOutput, "Dim");
    addButton (IDs::mono, masterInput, "Mono");
    addButton (IDs::polarity, masterInput, "Polarity");

    // Only the first two inputs, spoken as "Mic 1" and "Mic 2". Both share the names gain,
    // phantomPower and instrumentSelect, so Mic 1 is position 0 and Mic 2 position 1, unless Mic 1
    // lacks that param, in which case Mic 2 takes position 0.
    for (int input = 0; input < 2; ++input)
    {
        const auto channel = getChildWithIndex (inputs, input);
        const auto mic = "Mic " + juce::String (input + 1);
        addSlider (IDs::gain, channel, mic + " Gain");
        addButton (IDs::phantomPower, channel, mic + " Phantom");
        addButton (IDs::instrumentSelect, channel, mic + " Instrument");
    }

    if (auto current = findParam (profiles, IDs::currentProfileKey); current.isValid())
    {
        // The profile lambda calls post directly, not announceIfNotFocused, so a profile change is
        // spoken even while a control has focus; the value is used as the index of a Profile
        // child.
        addHandler (IDs::currentProfileKey,
                    std::make_unique<Handler> (current,
                                               [profiles] (const juce::var& value)
                                               {
                                                   const auto name = findParam (
                                                       getChildWithIndex (profiles, (int) value, IDs::Profile),
                                                       IDs::ProfileName);

                                                   // An index with no Profile child, or a Profile
                                                   // without a ProfileName param, says nothing.
                                                   if (name.isValid())
                                                       post (name[IDs::value].toString() + ", selected");
                                               }));
    }
}

void AccessibilityModelAnnouncer::addHandler (const juce::String& name, std::unique_ptr<BaseHandler> handler)
{
    JUCE_ASSERT_MESSAGE_THREAD

    getInstance().handlers[name].push_back (std::move (handler));
}

void AccessibilityModelAnnouncer::linkComponent (const juce::String& name, juce::Component* component, int position)
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto& entry = getInstance().handlers[name];

    if (position >= 0 && position < (int) entry.size())
        entry[(size_t) position]->addComponent (component);
}

juce::Component* AccessibilityModelAnnouncer::getLinkedComponent (const juce::String& name, int position)
{
    const auto& all = getInstance().handlers;
    // find, unlike linkComponent's operator[], makes no entry for an unknown name.
    const auto found = all.find (name);

    if (found == all.end() || position < 0 || position >= (int) found->second.size())
        return nullptr;

    return found->second[(size_t) position]->getComponent();
}

int AccessibilityModelAnnouncer::getNumHandlers (const juce::String& name)
{
    const auto& all = getInstance().handlers;
    const auto found = all.find (name);
    return found != all.end() ? (int) found->second.size() : 0;
}
