#pragma once

#include "ProfileSetup.h"
#include "SpeakerSetup.h"
#include "dspmodels/CopiedState.h"
#include "values/ValueModelService.h"
#include "widgets/AccessibleTextButton.h"
#include "windows/ComponentCommandManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The setup side panel of the main window: two tabs, "SPEAKER\nSETUP" with the selected output's
    settings and its embedded EQ editor, and "PROFILE\nSETUP" with the current speaker profile.
    The speaker tab takes the colour of the selected output's group. Message thread only. */
class SetupPanel : public juce::Component, private juce::ValueTree::Listener
{
public:
    /** The main window's UI-state tree and its command manager, which the embedded EQ editor
        receives for its band commands. */
    SetupPanel (juce::ValueTree& uiState, ComponentCommandManager* manager);
    ~SetupPanel() override;

    /** Called on every device update with the device's State tree and the content panel's
        clipboard (not owned, may be null). */
    void setModel (const juce::ValueTree& state, std::shared_ptr<shared::ValueModelService> service,
                   CopiedState* clipboard);

    /** Records whether the panel is hidden and, on a change, passes it to the speaker page. */
    void setHidden (bool hidden);

    /** Colours the speaker tab by the UI state's "OutputGroupSelected". */
    void stateChanged();

    /** Shows the speaker page (true) or the profile page, as a click on that tab does. */
    void showSpeakerPage (bool speaker);

    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    AccessibleTextButton& getSpeakerTab() noexcept { return speakerTab; }
    AccessibleTextButton& getProfileTab() noexcept { return profileTab; }
    SpeakerSetup& getSpeakerSetup() noexcept { return speakerSetup; }
    ProfileSetup& getProfileSetup() noexcept { return profileSetup; }

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property) override;
    void valueTreeRedirected (juce::ValueTree&) override;

    bool hidden = false;
    AccessibleTextButton speakerTab{"SPEAKER\nSETUP"};
    AccessibleTextButton profileTab{"PROFILE\nSETUP"};
    SpeakerSetup speakerSetup;
    ProfileSetup profileSetup;
    juce::ValueTree uiState;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SetupPanel)
};
