/*
 * Provides a profile tile that reads everything it shows from its Profile tree. paramValue fetches
 * a named param's value, which supplies the title, the painted heading and the validity flag. The
 * index property is the key, and the parent's current-profile param decides the active status.
 * Clicks are only classified and logged.
 */
#include "ProfileComponent.h"

#include "PanelPlaceholder.h"
#include "accessibility/ProfileAccessibilityHandler.h"
#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"

namespace
{
namespace IDs = shared::IDs;

// An invalid tree, or a param that is not found, yields a void var, which callers treat as empty,
// false or absent.
juce::var paramValue (juce::ValueTree below, const juce::String& name)
{
    if (!below.isValid())
        return {};

    return shared::ValueTreeHelpers::getChildOfTypeAndProperty (below, IDs::param, IDs::name, name)[IDs::value];
}
} // namespace

ProfileComponent::ProfileComponent (const juce::ValueTree& profileNode,
                                    std::shared_ptr<shared::ValueModelService> service, ProfilesPanel& owner,
                                    std::function<void (int, const juce::var&)> commandSender,
                                    juce::ValueTree uiStateTree)
    : juce::Component ("ProfileComponent")
    , profile (profileNode)
    , models (std::move (service))
    , panel (owner)
    , sender (std::move (commandSender))
    , uiState (std::move (uiStateTree))
{
    setWantsKeyboardFocus (true);
    // The accessibility title is the profile name, or empty when the name param is missing.
    setTitle (paramValue (profile, IDs::ProfileName).toString());
    // The log line records the tree type and key, so tests can see each tile created.
    PanelPlaceholder::log ("ProfileComponent", PanelPlaceholder::describe (profile) + " " + juce::String (getKey()));
}

ProfileComponent::~ProfileComponent() = default;

void ProfileComponent::triggerClick (const juce::ModifierKeys& modifiers)
{
    // Ctrl always means the menu; otherwise a valid profile is selected and an invalid one gives
    // the warning outcome. Only the outcome is logged.
    juce::String outcome = modifiers.isCtrlDown() ? "menu" : (isValid() ? "select" : "warning");
    PanelPlaceholder::log ("ProfileComponent::triggerClick",
                           juce::String (modifiers.getRawFlags()) + " " + outcome + " " + juce::String (getKey()));
}

bool ProfileComponent::getActiveStatus() const
{
    const auto current = paramValue (profile.getParent(), IDs::currentProfileKey);
    // Without an index the tile is never active, even though getKey would still return -1.
    return !current.isVoid() && profile.hasProperty (IDs::index) && (int) current == getKey();
}

int ProfileComponent::getKey() const
{
    // A profile without an index gets the key -1.
    return (int) profile.getProperty (IDs::index, -1);
}

bool ProfileComponent::isValid() const
{
    // A missing flag reads as a void var, which converts to false, so the profile counts as
    // invalid.
    return (bool) paramValue (profile, IDs::ProfileValid);
}

std::unique_ptr<juce::AccessibilityHandler> ProfileComponent::createAccessibilityHandler()
{
    return std::make_unique<ProfileAccessibilityHandler> (*this);
}

void ProfileComponent::paint (juce::Graphics& g)
{
    PanelPlaceholder::paint (g, *this, paramValue (profile, IDs::ProfileName).toString());
}
