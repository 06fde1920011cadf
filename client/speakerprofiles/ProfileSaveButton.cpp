/*
 * Implements the save button's click, animation and icon colouring. A click sends command 4
 * through the sender, when one is set, and starts the timer. Each tick moves the state idle, then
 * saving, then saved, then back to idle, and repaints. From a click to idle takes 1666 + 1666 +
 * 5000 = 8332 ms. Visibility asked for while the timer runs is only stored, and applied when the
 * state returns to idle.
 */
#include "ProfileSaveButton.h"

#include "lookandfeel/BinaryData.h"
#include "lookandfeel/ColourContrast.h"
#include "lookandfeel/VexPalette.h"
#include "widgets/OwnCallbacks.h"
#include "widgets/SvgDrawable.h"

namespace
{
std::unique_ptr<juce::Drawable> icon (const char* data, int size)
{
    return SvgDrawable::parse (juce::String::fromUTF8 (data, size));
}

// replaceColour swaps the colour last applied for the wanted one, so `current` must track what the
// drawable now holds; nothing happens when it already matches.
void recolour (juce::Drawable* drawable, juce::Colour& current, juce::Colour wanted)
{
    if (drawable != nullptr && current != wanted)
    {
        drawable->replaceColour (current, wanted);
        current = wanted;
    }
}
} // namespace

ProfileSaveButton::ProfileSaveButton (CommandSender sender)
    : juce::Button ({})
    , commandSender (std::move (sender))
    , saveIcon (icon (BinaryData::SaveIcon_svg, BinaryData::SaveIcon_svgSize))
    , loadingIcon (icon (BinaryData::LoadingIcon_svg, BinaryData::LoadingIcon_svgSize))
    , savedIcon (icon (BinaryData::SaveCompleteIcon_svg, BinaryData::SaveCompleteIcon_svgSize))
{
    setTitle ("Save");
    lookAndFeelChanged();
    onClick = [this] { clickHandle(); };
}

ProfileSaveButton::~ProfileSaveButton()
{
    OwnCallbacks::clear (*this);
    stopTimer();
}

void ProfileSaveButton::clickHandle()
{
    if (commandSender)
        commandSender (saveProfileCommand, 0);

    // Runs even without a sender, so the animation still plays.
    startAnimation();
}

void ProfileSaveButton::startAnimation()
{
    // The first tick comes after stepMs, so the save icon stays for that long. Calling this
    // mid-animation restarts the current step's wait.
    startTimer (stepMs);
}

void ProfileSaveButton::timerCallback()
{
    // Each branch restarts the timer with its own interval. The last branch leaves it stopped, so
    // isTimerRunning() is false and setVisibility applies at once again.
    stopTimer();

    switch (animationState)
    {
        case idle:
            animationState = saving;
            repaint();
            startTimer (stepMs);
            break;

        case saving:
            animationState = saved;
            repaint();
            startTimer (savedMs);
            break;

        default:
            animationState = idle;
            applyVisibility();

            if (isVisible())
                repaint();

            break;
    }
}

void ProfileSaveButton::setVisibility (bool shouldShow)
{
    if (shouldShow == shouldBeVisible)
        return;

    shouldBeVisible = shouldShow;

    // Only stored while animating; the idle branch applies it.
    if (!isTimerRunning())
        applyVisibility();
}

void ProfileSaveButton::applyVisibility()
{
    setVisible (shouldBeVisible);
    setToggleable (shouldBeVisible);
}

void ProfileSaveButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    // Idle, the icon's grey is shaded until it reads on the window's background beneath the tile.
    recolour (saveIcon.get(), saveIconColour,
              highlighted ? findColour (VEX::profileActiveTextColourId)
                          : ColourContrast::readableOn (juce::Colour (0xff757575),
                                                        findColour (juce::ResizableWindow::backgroundColourId)));

    const auto area = getLocalBounds().toFloat();
    // All three icons are drawn in the same area, and only the one matching animationState is
    // opaque.
    const std::pair<juce::Drawable*, int> icons[] = {
        {saveIcon.get(), idle}, {loadingIcon.get(), saving}, {savedIcon.get(), saved}};

    for (const auto& [drawable, state] : icons)
        if (drawable != nullptr)
            drawable->drawWithin (g, area, juce::RectanglePlacement::centred, state == animationState ? 1.0f : 0.0f);
}

void ProfileSaveButton::lookAndFeelChanged()
{
    const auto wanted = findColour (VEX::profileActiveTextColourId);

    if (loadingIcon != nullptr && wanted != loadingIconColour)
    {
        recolour (loadingIcon.get(), loadingIconColour, wanted);
        repaint();
    }
}
