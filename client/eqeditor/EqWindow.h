#pragma once

#include "EqPanel.h"
#include "widgets/GroupComponentWithContent.h"
#include "windows/VexWindow.h"

/** The separate "EQ" window: the EQ editor of one output at a time, which remembers the output
    it shows ("OutputSelected", "OutputGroupSelected") in its saved state. */
class EqWindow : public UI::VexWindow
{
public:
    static constexpr int minimumWidth = 550;
    static constexpr int minimumHeight = 520;

    EqWindow (const juce::ValueTree& stateTree, juce::ApplicationCommandManager* manager,
              std::function<void()> onClose);
    ~EqWindow() override;

    /** Shows `output` of the device's State tree; the panel reports the selection back at once. */
    void setModel (const juce::ValueTree& deviceState, const juce::ValueTree& outputChannel, int output,
                   std::shared_ptr<shared::ValueModelService> models);

    /** "Navigation" gets the EQ band commands 5 and 6. */
    void getMenuBarItems (const juce::String& menuName, juce::PopupMenu& menu) override;

    EqPanel* getEqPanel() const noexcept { return eqPanel; }

private:
    GroupComponentWithContent groupPanel{"EqWinGroupPanel"};
    EqPanel* eqPanel = nullptr;
};
