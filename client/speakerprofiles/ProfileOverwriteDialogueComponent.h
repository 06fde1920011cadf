#pragma once

#include "ProfilesListModel.h"
#include "ui/ProfileNameTextEditorFilter.h"
#include "values/ValueModelService.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** The content of the "OVERWRITE PROFILE?" alert: on the left a field for the name the
    overwritten profile will get, on the right the list of the device's named profiles to choose
    the one to overwrite, and an arrow between them. The details are filled while a name is typed
    and a listed profile is chosen; the alert manager gates the alert's first button by them. */
class ProfileOverwriteDialogueComponent : public juce::Component
{
public:
    /** The device's `Profiles` tree, its value models (for the profile-name rules) and the name
        the field starts with (upper-cased and cleaned like typed text). */
    ProfileOverwriteDialogueComponent (const juce::ValueTree& profiles,
                                       std::shared_ptr<shared::ValueModelService> service,
                                       const juce::String& initialName);
    ~ProfileOverwriteDialogueComponent() override;

    /** The question asked before `selectedName` is overwritten by the profile `importedName`. */
    static juce::String getConfirmationText (const juce::String& selectedName, const juce::String& importedName);

    bool areDetailsFilled() const noexcept { return detailsFilled; }

    /** Returns whether the details are filled; only then writes the chosen profile's key, its
        name and the typed new name. */
    bool getDetails (int& key, juce::String& selectedName, juce::String& newName);

    /** Recomputes the filled flag and calls onDetailsFilledChanged when it changed. */
    void updateFilledDetailsState();

    void visibilityChanged() override;
    void lookAndFeelChanged() override;
    void resized() override;

    /** Called with the new value each time the details-filled flag changes. */
    std::function<void (bool)> onDetailsFilledChanged;

private:
    void placeScrollBar();

    juce::ListBox profilesList;
    juce::TextEditor nameField;
    std::unique_ptr<juce::Drawable> arrow;
    juce::Colour arrowColour = juce::Colours::white;
    juce::Label nameHeading, listHeading;
    bool detailsFilled = false;
    shared::ui::ProfileNameTextEditorFilter nameFilter;
    ProfilesListModel listModel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProfileOverwriteDialogueComponent)
};
