/*
 * A Button that stores its output's group and id, and copies the values of its Mute and Solo
 * params into two flags through owned PropertyListeners. Screen readers get a
 * RoomOutputAccessibilityHandler built on this button. Painting and clicks only go through
 * PanelPlaceholder.
 */
#include "RoomOutputButton.h"

#include "PanelPlaceholder.h"
#include "RoomPanel.h"
#include "accessibility/RoomOutputAccessibilityHandler.h"
#include "model/IDs.h"

RoomOutputButton::RoomOutputButton (RoomPanel* roomPanel, const shared::OutputIds::OUTPUT_GROUPS& groupId, int id,
                                    const juce::String& name)
    : juce::Button (name)
    , panel (roomPanel)
    , group (groupId)
    , outputId (id)
{
    setButtonText (name);
    PanelPlaceholder::log ("RoomOutputButton", name + " " + juce::String ((int) group) + " " + juce::String (outputId));
}

RoomOutputButton::~RoomOutputButton() = default;

void RoomOutputButton::setMuteParameter (juce::ValueTree& param, std::shared_ptr<shared::ValueModelService>)
{
    PanelPlaceholder::log ("RoomOutputButton::setMuteParameter", PanelPlaceholder::describe (param));
    // Assigning a new listener drops the one for any earlier param, so only the last param set is
    // followed. The flag changes without a repaint.
    muteListener = std::make_unique<shared::PropertyListener> (
        param, shared::IDs::value, [this] (const juce::var& value) { muted = (bool) value; }, true);
}

void RoomOutputButton::setSoloParameter (juce::ValueTree& param, std::shared_ptr<shared::ValueModelService>)
{
    PanelPlaceholder::log ("RoomOutputButton::setSoloParameter", PanelPlaceholder::describe (param));
    // Same pattern as mute: a second call replaces the earlier solo listener.
    soloListener = std::make_unique<shared::PropertyListener> (
        param, shared::IDs::value, [this] (const juce::var& value) { soloed = (bool) value; }, true);
}

bool RoomOutputButton::getIsSetupPanelVisible() const
{
    // The panel is a SafePointer, so after the RoomPanel is deleted this gives false instead of
    // reading a deleted object.
    return panel != nullptr && panel->getSetupPanelVisibilityState();
}

std::unique_ptr<juce::AccessibilityHandler> RoomOutputButton::createAccessibilityHandler()
{
    return std::make_unique<RoomOutputAccessibilityHandler> (*this);
}

void RoomOutputButton::paintButton (juce::Graphics& g, bool, bool)
{
    PanelPlaceholder::paint (g, *this, getButtonText());
}

void RoomOutputButton::clicked()
{
    // A click is only logged; it does not set the panel's selection.
    PanelPlaceholder::log ("RoomOutputButton::clicked", getButtonText());
}
