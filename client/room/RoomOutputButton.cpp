/*
 * Implements a room speaker button that mirrors its output's Mute and Solo params through property
 * listeners and folds them, with the selection, into one ButtonState code. Each change of that
 * code moves its wave indicator's window and repaints. Outside setup mode a click writes the
 * toggled value into the param and leaves the local flags alone. The listener then calls
 * `updateMutedState` or `updateSoloState`, which also asks the RoomPanel to recompute which
 * speakers a solo dims.
 */
#include "RoomOutputButton.h"

#include "OutputWaveIndicator.h"
#include "RoomOutputAccessibilityHandler.h"
#include "RoomPanel.h"
#include "model/IDs.h"

RoomOutputButton::ButtonState RoomOutputButton::getButtonStateFromProperties (bool selected, bool muted,
                                                                              bool soloed) noexcept
{
    // Selected, muted and soloed together gives `selectedSoloed`; unselected with the same flags
    // gives `muted`.
    if (selected)
        return soloed ? selectedSoloed : (muted ? selectedMuted : ButtonState::selected);

    return muted ? ButtonState::muted : (soloed ? ButtonState::soloed : normal);
}

bool RoomOutputButton::isSoloedState (ButtonState code) noexcept
{
    return code == soloed || code == selectedSoloed;
}

bool RoomOutputButton::isMutedState (ButtonState code) noexcept
{
    return code == muted || code == selectedMuted;
}

RoomOutputButton::RoomOutputButton (RoomPanel* roomPanel, const shared::OutputIds::OUTPUT_GROUPS& groupId, int id,
                                    const juce::String& name)
    : juce::TextButton (name)
    , group (groupId)
    , outputId (id)
    , setupMode (roomPanel != nullptr && roomPanel->getSetupPanelVisibilityState())
    , panel (roomPanel)
{
    // The button lies under its wave, which repaints 25 times a second: drawn from an image, its
    // disc, halo and caption are not laid out and filled again for each of those frames.
    setBufferedToImage (true);
}

RoomOutputButton::~RoomOutputButton()
{
    // Both listeners, whose callbacks capture this button, are dropped first.
    soloListener.reset();
    muteListener.reset();
}

void RoomOutputButton::setMuteParameter (juce::ValueTree& param, std::shared_ptr<shared::ValueModelService>)
{
    // A later call replaces the listener, so only the most recent param is mirrored.
    muteListener = std::make_unique<shared::PropertyListener> (
        param, shared::IDs::value, [this] (const juce::var& value) { updateMutedState ((bool) value); }, true);
}

void RoomOutputButton::setSoloParameter (juce::ValueTree& param, std::shared_ptr<shared::ValueModelService>)
{
    soloListener = std::make_unique<shared::PropertyListener> (
        param, shared::IDs::value, [this] (const juce::var& value) { updateSoloState ((bool) value); }, true);
}

void RoomOutputButton::updateMutedState (bool shouldBeMuted)
{
    // Equal values return early, so the panel is not asked to recompute needlessly.
    if (shouldBeMuted == isMuted)
        return;

    isMuted = shouldBeMuted;
    recomputeState();

    // One output's mute or solo changes which of the others are dimmed and which clear buttons
    // show, so the whole panel is recomputed.
    if (panel != nullptr)
        panel->updateRoomButtonsSoloState();
}

void RoomOutputButton::updateSoloState (bool shouldBeSoloed)
{
    if (shouldBeSoloed == isSoloed)
        return;

    isSoloed = shouldBeSoloed;
    recomputeState();

    if (panel != nullptr)
        panel->updateRoomButtonsSoloState();
}

void RoomOutputButton::toggleMutedState()
{
    // Without a bound param, the toggle does nothing.
    if (muteListener != nullptr)
        muteListener->getTree().setProperty (shared::IDs::value, !isMuted, nullptr);
}

void RoomOutputButton::toggleSoloedState()
{
    if (soloListener != nullptr)
        soloListener->getTree().setProperty (shared::IDs::value, !isSoloed, nullptr);
}

void RoomOutputButton::setToggleState (bool shouldBeOn, juce::NotificationType notification)
{
    // An unchanged selection skips the base-class call altogether.
    if (shouldBeOn == isSelected)
        return;

    isSelected = shouldBeOn;
    // The state code is updated before the base class, whose notification may read it.
    recomputeState();
    juce::TextButton::setToggleState (shouldBeOn, notification);
}

void RoomOutputButton::recomputeState()
{
    setRoomButtonState (getButtonStateFromProperties (isSelected, isMuted, isSoloed));
}

void RoomOutputButton::setRoomButtonState (const ButtonState& newState)
{
    // An unchanged code neither moves the indicator nor repaints.
    if (newState == state)
        return;

    state = newState;
    updateIndicator();
    repaint();
}

RoomOutputButton::Geometry RoomOutputButton::getGeometry (int width, int height) noexcept
{
    // Inside a one-pixel margin; the bottom strip holds the caption.
    const auto w = (float) (width - 2), h2 = (float) (height - 2 - RoomPanel::captionHeight);
    // The `jmax` keeps sizes non-negative in buttons smaller than the margin and caption.
    const auto s = juce::jmax (0.0f, juce::jmin (h2, w));
    const auto d = 0.6f * s;
    Geometry geometry;
    geometry.disc = {(w - d) / 2.0f + 1.0f, (h2 - d) / 2.0f + 1.0f, d, d};
    geometry.halo = {(w - s) / 2.0f + 1.0f, (h2 - s) / 2.0f + 1.0f, s, s};
    // Large enough to hold the wave drawn over it, with a gap to the ring around it.
    geometry.soloDisc = geometry.disc.reduced (juce::jmax (3.0f, 0.15f * d));
    return geometry;
}

juce::Rectangle<float> RoomOutputButton::getWaveWindow() const noexcept
{
    // A muted speaker's empty window hides its wave.
    if (isMutedState (state))
        return {};

    const auto geometry = getGeometry (getWidth(), getHeight());
    return isSoloedState (state) ? geometry.soloDisc : geometry.disc;
}

void RoomOutputButton::updateIndicator()
{
    if (indicator == nullptr)
        return;

    indicator->setGroupType (group);
    indicator->setOnRing (isDimmed());
    const auto window = getWaveWindow();
    // The window is offset into the parent's coordinates, where the panel places the indicators as
    // siblings of the buttons. An empty window stays empty rather than becoming a zero-size
    // rectangle at the button's position.
    indicator->setWindow (window.isEmpty() ? juce::Rectangle<float>() : window + getPosition().toFloat());
}

void RoomOutputButton::setMutedBySolo (bool dimmedBySolo)
{
    // No equality check is made, so the indicator is updated on every call.
    mutedBySolo = dimmedBySolo;
    updateIndicator();
    repaint();
}

bool RoomOutputButton::isDimmed() const noexcept
{
    return mutedBySolo && !isMutedState (state) && !isSoloedState (state);
}

void RoomOutputButton::moved()
{
    juce::TextButton::moved();
    // The window is in the parent's coordinates, so a move must shift it as well.
    updateIndicator();
}

void RoomOutputButton::resized()
{
    juce::TextButton::resized();
    // A resize changes the geometry the window comes from.
    updateIndicator();
}

void RoomOutputButton::updateSetupPanelVisibility (bool visible)
{
    if (visible == setupMode)
        return;

    setupMode = visible;
    repaint();
}

void RoomOutputButton::setIndicator (OutputWaveIndicator* wave)
{
    indicator = wave;
    updateIndicator();
}

std::unique_ptr<juce::AccessibilityHandler> RoomOutputButton::createAccessibilityHandler()
{
    return std::make_unique<RoomOutputAccessibilityHandler> (*this);
}

void RoomOutputButton::clicked (const juce::ModifierKeys& modifiers)
{
    // In setup mode a click changes no mute or solo; selection goes through the `onClick` callback
    // that the panel sets.
    if (setupMode)
        return;

    const auto shift = modifiers.isShiftDown();
    const auto option = modifiers.isAltDown();
    const auto command = modifiers.isCommandDown() || modifiers.isCtrlDown();
    auto eventDue = false;

    // Command or Ctrl with any other key does nothing.
    if (command)
        return;

    // A plain click toggles mute, and Shift toggles solo. Alt, with or without Shift, toggles
    // nothing and only the clear-all cases below apply.
    if (!shift && !option)
    {
        toggleMutedState();
        eventDue = true;
    }
    else if (shift && !option)
    {
        toggleSoloedState();
        eventDue = true;
    }

    if (panel != nullptr)
    {
        // Alt without Shift on a muted code clears every mute; Alt with or without Shift on a
        // soloed code clears every solo.
        if (isMutedState (state) && option && !shift)
            panel->unmuteAllButtons();

        if (isSoloedState (state) && option)
            panel->unsoloAllButtons();
    }

    // The title is announced only when a mute or solo was written.
    if (eventDue)
        if (auto* handler = getAccessibilityHandler())
            handler->notifyAccessibilityEvent (juce::AccessibilityEvent::titleChanged);
}
