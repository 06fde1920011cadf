/*
 * Hosts the mixer content in a resizable window and adjusts the window's width when the strips
 * change. Width requests from the content arrive in requestWidth, which may animate the bounds and
 * move the constrainer's maximum width. When the maximum shrinks, timerCallback applies it only
 * once the animation is over. fitVisibleStrips only ever widens the window to show every visible
 * strip. The window owns the content through a pointer and only lends it to the frame.
 */
#include "MixerWindow.h"

#include "model/IDs.h"
#include "windows/WindowDisplays.h"

MixerWindow::MixerWindow (const juce::ValueTree& stateTree, std::function<void()> onClose,
                          juce::ApplicationCommandManager* manager, shared::MeterClient& client)
    : UI::VexWindow ("MIXER", minimumWidth, minimumHeight, stateTree, std::move (onClose), manager)
    , mixerComponent (std::make_unique<MixerComponent> (client, this))
{
    setUsingNativeTitleBar (true);
    mixerComponent->onWidthRequest = [this] (int width, bool animate) { requestWidth (width, animate); };
    mixerComponent->setSize (1200, 600);
    setContentNonOwned (mixerComponent.get(), false);
    setTitleBarButtonsRequired (juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, true);
    setResizable (true, false);

    if (manager != nullptr)
        manager->registerAllCommandsForTarget (this);
}

MixerWindow::~MixerWindow()
{
    stopTimer();
    animator.cancelAllAnimations (false);
    // The frame lets go of the content before the owning pointer deletes it.
    clearContentComponent();
    mixerComponent.reset();
}

void MixerWindow::setMixer (const juce::ValueTree& mixer, const juce::ValueTree& inputs,
                            std::shared_ptr<shared::ValueModelService> models)
{
    mixerComponent->setMixer (mixer, inputs, std::move (models));
}

void MixerWindow::setOutputs (juce::ValueTree& outputs, std::shared_ptr<shared::ValueModelService> models)
{
    const auto deviceState = outputs.getParent();

    // A device state with no Mixer child means the mixer is gone, so the strips and the list are
    // emptied before the outputs update.
    if (deviceState.hasType (shared::IDs::State) && !deviceState.getChildWithName (shared::IDs::Mixer).isValid())
        mixerComponent->setMixer ({}, {}, models);

    mixerComponent->setOutputs (outputs, std::move (models));
}

void MixerWindow::setMonitorInput (juce::ValueTree& masterInput, std::shared_ptr<shared::ValueModelService> models)
{
    mixerComponent->setMonitorInput (masterInput, std::move (models));
}

void MixerWindow::getMenuBarItems (const juce::String& menuName, juce::PopupMenu& menu)
{
    if (menuName.equalsIgnoreCase ("Navigation"))
        if (auto* manager = getApplicationCommandManager())
            menu.addCommandItem (manager, MixerComponent::toggleInputControlsCommand);
}

void MixerWindow::fitVisibleStrips()
{
    const int wanted = mixerComponent->getContainer().getTotalWidth() + 2 * MixerComponent::columnWidth;
    auto bounds = getBounds();

    if (wanted <= bounds.getWidth())
        return;

    const auto displays = WindowDisplays::get().getDisplays();
    const auto* display = WindowDisplays::getDisplayForPoint (displays, bounds.getCentre());
    bounds.setWidth (wanted);

    // Clipped to the display it opened on and moved left where needed, so that it stays on it.
    if (display != nullptr)
    {
        const auto area = display->userArea;
        // On a display 1440 wide starting at x 0, with the window 1200 wide: 1600 wanted becomes
        // 1440, and x is pulled back to 0 so the right edge stays on the display.
        bounds.setWidth (juce::jmin (wanted, juce::jmax (area.getWidth(), getWidth())));
        bounds.setX (juce::jmax (area.getX(), juce::jmin (bounds.getX(), area.getRight() - bounds.getWidth())));
    }

    setBounds (bounds);
}

void MixerWindow::requestWidth (int contentWidth, bool animate)
{
    const int wanted = juce::jmax (0, contentWidth);
    const int withFrame = wanted + getFrame().getLeftAndRight();

    // -1 marks that no width was requested yet; the first request then equals the stored maximum,
    // so an animated one applies its maximum after the slide.
    if (maximumWidth == -1)
        maximumWidth = withFrame;

    if (animate)
    {
        const auto displays = WindowDisplays::get().getDisplays();
        const auto bounds = getBounds();
        int target = wanted;

        if (const auto* display = WindowDisplays::getDisplayForPoint (displays, bounds.getCentre()))
        {
            const int rightEdge = display->totalArea.getRight();

            // The target stops at the display's right edge: at x 600 with a right edge of 1920, a
            // wanted 1500 becomes 1320.
            if (bounds.getX() + wanted >= rightEdge)
                target = juce::jmax (0, rightEdge - bounds.getX());
        }

        animator.animateComponent (this, bounds.withWidth (target), 1.0f, resizeMs, false, 0.0, 0.0);

        // A larger maximum must hold before the window grows; a smaller one only after it shrank.
        if (withFrame > maximumWidth)
            constrainer.setMaximumWidth (withFrame);
        else
            startTimer (resizeMs);
    }
    else
    {
        constrainer.setMaximumWidth (withFrame);
    }

    // Stored last so that a pending timerCallback applies the newest maximum.
    maximumWidth = withFrame;
}

void MixerWindow::timerCallback()
{
    if (animator.isAnimating())
    {
        // Checks again every 20 ms until the slide is done.
        startTimer (20);
        return;
    }

    stopTimer();
    constrainer.setMaximumWidth (maximumWidth);
}
