#pragma once

#include "ProfileSaveButton.h"
#include "parameters/PropertyListener.h"
#include "ui/ProfileNameTextEditorFilter.h"
#include "values/ValueModelService.h"
#include "widgets/ParameterLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class ProfilesPanel;

/** One speaker-profile tile of the profiles panel: the slot's name (renamed in place), a numbered
    badge for the first four positions, the SoundID marker, the active and unsaved states with the
    save button, a click that selects, a context menu, dragging and Shift+arrow reordering. It
    writes only its own `Profile` node and asks the panel for selection, placement and commands.
    Message thread. */
class ProfileComponent : public juce::Component, public juce::DragAndDropTarget, public juce::DragAndDropContainer
{
public:
    using CommandSender = std::function<void (int, const juce::var&)>;

    /** Items of the context menu (their menu ids). */
    enum MenuItem
    {
        renameItem = 1,
        deleteItem,
        duplicateItem,
        exportItem,
        readDataItem
    };

    /** The `Profile` node, the device's value models, the owning panel, the command sender and
        the main window's UI-state tree. */
    ProfileComponent (const juce::ValueTree& profile, std::shared_ptr<shared::ValueModelService> models,
                      ProfilesPanel& panel, CommandSender sender, juce::ValueTree uiState);
    ~ProfileComponent() override;

    int getKey() const noexcept { return key; }
    int getPositionIndex() const noexcept { return positionIndex; }
    bool isValid() const noexcept { return valid; }
    bool getActiveStatus() const noexcept { return active; }
    bool getEditedState() const noexcept { return edited; }
    bool isSoundId() const noexcept { return isSoundIdProfile; }

    /** Writes the position into "profileIndex"; the tile follows when the device reports it. */
    void setPositionIndex (int position);

    void setActiveStatus (bool isActive);
    void setEdited (bool hasEdits);

    /** Whether the slot holds a profile (its name is not empty). */
    bool isInUse() const;

    /** Renames the profile as an edit in the label would. */
    void setProfileName (const juce::String& name);
    juce::String getProfileName() const;

    /** Plays the save button's animation without sending anything. */
    void startSaveAnimation();

    /** A click with those modifiers: ctrl opens the menu; a valid tile is selected through the
        panel, an invalid one asks first. */
    void triggerClick (const juce::ModifierKeys& modifiers);

    /** Opens the context menu ("Read data" with ctrl and the right button). */
    void triggerRightClick (const juce::ModifierKeys& modifiers);

    /** Reapplies font, colours and layout after a change of state or theme. */
    void update();

    /** Recolours the SoundID marker to the name's colour and repaints. */
    void updateSoundIdIcon();

    /** The name's colour while the pointer is over the tile. */
    juce::Colour getHoverColour() const;

    /** What the panel stands on: the colour the name's legibility is measured against. */
    juce::Colour getBackground() const;

    /** The colour the name is drawn in now (hover included). */
    juce::Colour getNameColour() const { return nameLabel.findColour (juce::Label::textColourId); }

    ParameterLabel& getNameLabel() noexcept { return nameLabel; }
    ProfileSaveButton& getSaveButton() noexcept { return *saveButton; }
    juce::Rectangle<float> getIconArea() const noexcept { return iconArea; }

    /** Called after a menu item was chosen and acted on (tests). */
    std::function<void (int)> onMenuResult;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    static constexpr int height = 25;

private:
    void handleValueText (juce::String& text);
    void handleTextChange();
    void applyNameColour (juce::Colour);
    void handleMenuResult (int result);
    void confirmDelete();
    void confirmInvalidSelection();

    const juce::RelativeTime dragDelay = juce::RelativeTime::seconds (0.11);
    std::unique_ptr<shared::PropertyListener> indexListener, validListener;
    ProfilesPanel& panel;
    juce::ValueTree profile;
    juce::ValueTree uiState;
    ParameterLabel nameLabel{false};
    shared::ui::ProfileNameTextEditorFilter nameFilter;
    bool menuShown = false;
    int key = -1;
    int positionIndex = -1;
    bool isSoundIdProfile = false, active = false, edited = false, valid = false;
    juce::Rectangle<float> iconArea;
    std::unique_ptr<juce::Drawable> soundIdIcon;
    juce::Colour iconColour{0xffffffff};
    juce::Colour nameColour{0};
    std::unique_ptr<ProfileSaveButton> saveButton;
    std::unique_ptr<shared::PropertyListener> soundIdListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProfileComponent)
};
