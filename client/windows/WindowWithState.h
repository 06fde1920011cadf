#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace UI
{
/** A document window that owns its content, keeps its persisted state subtree (a shared handle
    on the window manager's tree) and reports a press of its close button to its owner, which
    decides whether and when the window goes. */
class WindowWithState : public juce::DocumentWindow, public juce::ValueTree::Listener
{
public:
    WindowWithState (juce::StringRef title, juce::Colour backgroundColour, int buttonsWanted,
                     std::function<void()> onClose, const juce::ValueTree& stateTree);
    ~WindowWithState() override;

    /** Takes the content over (deleting any earlier one) and shows it without resizing the window. */
    virtual void setContent (std::unique_ptr<juce::Component> content);

    /** Called when the state tree changes under a listener registration made by its owner. */
    virtual void stateChanged() = 0;

    /** Marks the window closed in its state, then calls the owner's close callback, which may
        delete the window: nothing of it is touched afterwards. */
    void closeButtonPressed() override;

    void setState (const juce::Identifier& property, const juce::var& value);
    juce::var getState (const juce::Identifier& property, const juce::var& defaultValue) const;

    /** The window's identifier: the type of its state tree. */
    juce::Identifier getId() const { return state.getType(); }

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { stateChanged(); }
    void valueTreeRedirected (juce::ValueTree&) override { stateChanged(); }

protected:
    std::function<void()> closeCallback;
    juce::ValueTree state;
    std::unique_ptr<juce::Component> ownedContent;

    JUCE_DECLARE_NON_COPYABLE (WindowWithState)
};
} // namespace UI
