#pragma once

#include "widgets/GroupComponentWithContent.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The base of the setup pages that show the selected output: it follows "OutputSelected" of the
    main window's UI state, finds that output's room-correction and output channels in the device
    state, takes the output's group colour as its accent colour and then calls
    uiStateUpdated(). */
class SelectedOutputPanel : public GroupComponentWithContent, private juce::ValueTree::Listener
{
public:
    SelectedOutputPanel (juce::StringRef title, juce::ValueTree& uiState);
    ~SelectedOutputPanel() override;

    /** Re-reads the selection; the derived page calls it after setting the device state. Nothing
        changes while the UI state has no "OutputSelected". */
    void stateChanged();

    int getSelectedOutput() const { return selectedOutput; }
    int getSelectedGroup() const { return selectedGroup; }
    const juce::ValueTree& getSelectedRoomCorrectionChannel() const { return selectedRoomCorrectionChannel; }
    const juce::ValueTree& getSelectedOutputChannel() const { return selectedOutputChannel; }

protected:
    /** Called at the end of every stateChanged(). */
    virtual void uiStateUpdated() {}

    /** The device's "State" node, set by the derived page. */
    juce::ValueTree deviceState;
    juce::ValueTree selectedRoomCorrectionChannel;
    juce::ValueTree selectedOutputChannel;
    /** A copy of the main window's UI-state tree, listened to for the panel's whole life. */
    juce::ValueTree uiState;
    int selectedOutput = 3;
    int selectedGroup = 4;

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property) override;
    void valueTreeRedirected (juce::ValueTree&) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SelectedOutputPanel)
};
