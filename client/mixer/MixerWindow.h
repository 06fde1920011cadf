#pragma once

#include "MixerComponent.h"
#include "windows/VexWindow.h"

/** The "MIXER" window of the flagship's monitor mixer. Its content is the mixer component, which
    adds command 7 to the window's "Navigation" menu. When the strips' groups change, the window
    grows or shrinks to fit the visible strips (never past its display's right edge) and follows
    with its maximum width: raised at once, lowered only after a shrink has ended. Message thread. */
class MixerWindow : public UI::VexWindow, private juce::Timer
{
public:
    static constexpr int minimumWidth = 770;
    static constexpr int minimumHeight = 750;
    static constexpr int resizeMs = 800;

    MixerWindow (const juce::ValueTree& stateTree, std::function<void()> onClose,
                 juce::ApplicationCommandManager* manager, shared::MeterClient& client);
    ~MixerWindow() override;

    void setMixer (const juce::ValueTree& mixer, const juce::ValueTree& inputs,
                   std::shared_ptr<shared::ValueModelService> models);

    /** Also empties the strips and the mix list when the device above the outputs has no mixer,
        so that they never stay bound to another device's nodes. */
    void setOutputs (juce::ValueTree& outputs, std::shared_ptr<shared::ValueModelService> models);
    void setMonitorInput (juce::ValueTree& masterInput, std::shared_ptr<shared::ValueModelService> models);

    /** "Navigation" gets command 7. */
    void getMenuBarItems (const juce::String& menuName, juce::PopupMenu& menu) override;

    MixerComponent* getMixerComponent() const noexcept { return mixerComponent.get(); }

    /** The last requested window width including the frame; -1 before the first request. */
    int getMaximumWidth() const noexcept { return maximumWidth; }

    /** The maximum width the window's size limits hold now. */
    int getConstrainerMaximumWidth() const noexcept { return constrainer.getMaximumWidth(); }

    bool isResizing() const { return animator.isAnimating(); }

    /** Widens the window, at once and within its display, so that the strips of the selected mix
        fit beside the mix list and the monitoring section; never narrows it. Used when the window
        opens without a saved size, whose default width would leave no room for the strips. */
    void fitVisibleStrips();

    /** Resizes for a content width, animated or not. */
    void requestWidth (int contentWidth, bool animate);

private:
    void timerCallback() override;

    std::unique_ptr<MixerComponent> mixerComponent;
    int maximumWidth = -1;
    juce::ComponentAnimator animator;
};
