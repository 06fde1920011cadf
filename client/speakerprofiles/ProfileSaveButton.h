#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** The small save icon of the active profile tile: a click sends "Save Profile" and plays a short
    animation (save icon, loading icon, completed icon) on its timer. Visibility that the tile asks
    for while the animation runs is applied when it ends. Message thread. */
class ProfileSaveButton : public juce::Button, private juce::Timer
{
public:
    /** Sends a device command (id, argument). */
    using CommandSender = std::function<void (int, const juce::var&)>;

    /** The command id of "Save Profile". */
    static constexpr int saveProfileCommand = 4;

    /** How long each of the first two animation steps lasts, and the last one. */
    static constexpr int stepMs = 1666;
    static constexpr int savedMs = 5000;

    enum AnimationState
    {
        idle = 0,
        saving = 1,
        saved = 2
    };

    explicit ProfileSaveButton (CommandSender sender);
    ~ProfileSaveButton() override;

    /** Shows or hides the button; while the animation runs the wish is kept for its end. */
    void setVisibility (bool shouldShow);
    bool getShouldBeVisible() const noexcept { return shouldBeVisible; }

    /** The click: sends "Save Profile" (when there is a sender) and starts the animation. */
    void clickHandle();

    /** Starts (or restarts the current step of) the animation without sending anything. */
    void startAnimation();

    int getAnimationState() const noexcept { return animationState; }
    bool isAnimating() const { return isTimerRunning(); }

    void lookAndFeelChanged() override;
    void resized() override {}
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

private:
    void timerCallback() override;
    void applyVisibility();

    CommandSender commandSender;
    bool shouldBeVisible = false;
    int animationState = idle;
    std::unique_ptr<juce::Drawable> saveIcon, loadingIcon, savedIcon;
    juce::Colour saveIconColour{0xff757575}, loadingIconColour{juce::Colours::white};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProfileSaveButton)
};
