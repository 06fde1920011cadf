#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** An alert box owned by its holder: shown modally and asynchronously with the default
    look-and-feel, it calls its callback once with the pressed button's result when the user
    dismisses it. Destroying (or closing) the holder takes the box down without calling the
    callback. Without a display nothing is shown: the title and text are logged and the callback
    never runs. Message thread only.
*/
class ScopedMessageBox
{
public:
    /** An empty holder. */
    ScopedMessageBox() = default;

    /** Shows a box with the options' title, text, icon and buttons (the first button gives 1,
        the second 2, ..., the last 0, as JUCE's own boxes do). */
    static ScopedMessageBox show (const juce::MessageBoxOptions& options, std::function<void (int)> callback);

    ScopedMessageBox (ScopedMessageBox&&) noexcept;
    ScopedMessageBox& operator= (ScopedMessageBox&&) noexcept;
    ~ScopedMessageBox();

    /** Takes the box down without calling its callback. */
    void close();

    /** The box while it is shown, else null. */
    juce::AlertWindow* getWindow() const noexcept;

private:
    struct State;
    std::shared_ptr<State> state;

    JUCE_DECLARE_NON_COPYABLE (ScopedMessageBox)
};
