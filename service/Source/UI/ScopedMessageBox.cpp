/*
 * Owns one asynchronous modal alert box through a shared State that the holder owns and the modal
 * callback watches only weakly. show builds the window, its event-queue waker and its buttons,
 * then enters the modal state. The pending flag lets the callback fire at most once. close, the
 * destructor and move assignment all take the box down after emptying the callback and clearing
 * pending, so a dismissal they cause reaches nothing.
 */
#include "UI/ScopedMessageBox.h"

#include "UI/DisplayAvailability.h"
#include "UI/XEventQueueWaker.h"

// Kept in a shared_ptr so the modal callback can hold it weakly. pending turns false once, either
// on the user's answer or on close.
struct ScopedMessageBox::State
{
    std::unique_ptr<juce::AlertWindow> window;
    std::unique_ptr<XEventQueueWaker> eventQueueWaker;
    std::function<void (int)> callback;
    bool pending = true;
};

ScopedMessageBox ScopedMessageBox::show (const juce::MessageBoxOptions& options, std::function<void (int)> callback)
{
    ScopedMessageBox box;

    // The returned holder is empty, so the callback is dropped without being called.
    if (!DisplayAvailability::hasDisplay())
    {
        juce::Logger::writeToLog (options.getTitle() + ": " + options.getMessage());
        return box;
    }

    box.state = std::make_shared<State>();
    box.state->callback = std::move (callback);
    box.state->window =
        std::make_unique<juce::AlertWindow> (options.getTitle(), options.getMessage(), options.getIconType());
    // The waker is given the window, so it is created after the window and destroyed before it in
    // close.
    box.state->eventQueueWaker = std::make_unique<XEventQueueWaker> (*box.state->window);

    const auto buttons = options.getNumButtons();

    for (int i = 0; i < buttons; ++i)
    {
        // Two buttons give 1 and 0; three give 1, 2 and 0.
        const auto result = i == buttons - 1 ? 0 : i + 1;
        box.state->window->addButton (options.getButtonText (i), result);
    }

    // The modal callback holds the state weakly: once the holder has gone, a late dismissal
    // calls nothing.
    const std::weak_ptr<State> weakState = box.state;

    // The box takes keyboard focus and is not deleted on dismissal, because State owns the window.
    box.state->window->enterModalState (true,
                                        juce::ModalCallbackFunction::create (
                                            [weakState] (int result)
                                            {
                                                auto locked = weakState.lock();

                                                if (locked == nullptr || !locked->pending)
                                                    return;

                                                // pending is cleared before the call, so getWindow
                                                // returns null from then on and a repeated dismissal
                                                // does nothing.
                                                locked->pending = false;

                                                // A copy is called, so the function survives even if
                                                // the callback closes or destroys the holder while
                                                // it runs.
                                                if (auto call = locked->callback)
                                                    call (result);
                                            }),
                                        false);
    return box;
}

ScopedMessageBox::ScopedMessageBox (ScopedMessageBox&& other) noexcept
    : state (std::move (other.state))
{
}

ScopedMessageBox& ScopedMessageBox::operator= (ScopedMessageBox&& other) noexcept
{
    if (this != &other)
    {
        // The current box is closed first, so its callback is never called once another box takes
        // its place.
        close();
        state = std::move (other.state);
    }

    return *this;
}

ScopedMessageBox::~ScopedMessageBox()
{
    close();
}

void ScopedMessageBox::close()
{
    if (state == nullptr)
        return;

    // State is moved out first, so a re-entrant close during teardown finds nothing to do.
    auto closing = std::move (state);
    // Clearing pending and the callback before exitModalState makes the resulting modal callback a
    // no-op.
    closing->pending = false;
    closing->callback = nullptr;

    if (closing->window != nullptr)
        closing->window->exitModalState (0);

    closing->eventQueueWaker.reset(); // it watches the window
    closing->window.reset();
}

juce::AlertWindow* ScopedMessageBox::getWindow() const noexcept
{
    // Null once the box has been answered or closed, even if the window is still allocated.
    return state != nullptr && state->pending ? state->window.get() : nullptr;
}
