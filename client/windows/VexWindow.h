#pragma once

#include "ComponentCommandManager.h"
#include "ResizableWindow.h"
#include "ScalingWatcher.h"

namespace UI
{
/** A client window: a command target whose chain continues with the window manager, whose
    keys invoke the commands mapped to them, optional styled content under a header bar (maker
    logo, product logo, title), and the hand-over of its display's scale to the client's
    look-and-feel. */
class VexWindow : public ComponentCommandManager, public ResizableWindow
{
public:
    VexWindow (juce::StringRef title, int minimumWidth, int minimumHeight, const juce::ValueTree& stateTree,
               std::function<void()> onClose, juce::ApplicationCommandManager* manager);
    ~VexWindow() override;

    /** The window manager of the running client, or null while there is none. */
    juce::ApplicationCommandTarget* getNextCommandTarget() override;

    /** With the header, the content is wrapped in the header bar and the body's margins. */
    virtual void setContent (std::unique_ptr<juce::Component> content, bool withHeader);
    using ResizableWindow::setContent;

    /** Passes the display's scale to the client's look-and-feel; nothing else. */
    void lookAndFeelChanged() override;

    /** Adds this window's items to the menu of that name; none here. */
    virtual void getMenuBarItems (const juce::String& menuName, juce::PopupMenu& menu);

    /** Shows the client's menu bar at the top of the window (null removes it). There is no
        global menu bar on this platform; the window's minimum grows by the bar's height, so the
        content keeps its own. */
    void showMenuBar (juce::MenuBarModel* model);

    static constexpr int menuBarHeight = 24;

    ScalingWatcher scalingWatcher;

protected:
    // A copy: the caller's text need not outlive the window.
    juce::String windowTitle;

private:
    // The key mappings listened to, owned by the command manager, which outlives every window.
    juce::KeyPressMappingSet* keyMappings = nullptr;
};
} // namespace UI
