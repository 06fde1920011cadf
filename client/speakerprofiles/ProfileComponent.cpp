/*
 * Builds one profile tile from its Profile node. The name label is bound to the ProfileName param,
 * and three property listeners follow the SoundID flag, the position index and the validity flag.
 * Each change of state flows through update(): it picks the name colour, moves it to a legible
 * shade against the background and redoes the layout. Hovering swaps in getHoverColour() until the
 * pointer leaves. Clicks, keys, drags and the context menu end in calls on the panel or in
 * commands sent through it. Alert and menu callbacks hold a SafePointer, so a tile deleted
 * meanwhile ignores the answer.
 */
#include "ProfileComponent.h"

#include "ProfileAccessibilityHandler.h"
#include "ProfilesPanel.h"
#include "accessibility/AccessibilityModelAnnouncer.h"
#include "app/VexClientApplication.h"
#include "lookandfeel/BinaryData.h"
#include "lookandfeel/ColourContrast.h"
#include "lookandfeel/VexPalette.h"
#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"
#include "widgets/ParameterNode.h"
#include "widgets/SvgDrawable.h"
#include "windows/AlertWindowSource.h"

namespace
{
namespace IDs = shared::IDs;
using shared::ValueTreeHelpers::findParam;

// The layout runs from the right edge: this margin, then the SoundID icon's slot, then the save
// button. The name label takes whatever width is left.
constexpr int rightMargin = 15 + 10;
constexpr int iconSlotWidth = 25;
constexpr int saveButtonWidth = 12;
} // namespace

ProfileComponent::ProfileComponent (const juce::ValueTree& profileNode,
                                    std::shared_ptr<shared::ValueModelService> models, ProfilesPanel& owner,
                                    CommandSender sender, juce::ValueTree uiStateTree)
    : juce::Component ("ProfileComponent")
    , panel (owner)
    , profile (profileNode)
    , uiState (std::move (uiStateTree))
    , nameFilter (profileNode.getParent(), models)
{
    setFocusContainerType (juce::Component::FocusContainerType::focusContainer);
    // The tile takes keyboard focus itself, so Return and Shift+arrows reach keyPressed.
    setWantsKeyboardFocus (true);

    nameLabel.setParameter (findParam (profile, IDs::ProfileName), models);
    nameLabel.setFont (juce::Font (25.0f));
    nameLabel.setBorderSize ({});
    // Nested mouse events from the label reach this tile's handlers, so hovering, clicking and
    // dragging over the name act on the tile.
    nameLabel.addMouseListener (this, true);

    // The save button is added hidden; only setEdited and update change its visibility.
    saveButton = std::make_unique<ProfileSaveButton> (std::move (sender));
    addChildComponent (*saveButton);

    // The value hook upper-cases the shown text in place, hides the tile when the name is empty
    // (an unused slot) and asks the panel to lay out again.
    nameLabel.onValueText = [this] (juce::String& text) { handleValueText (text); };
    nameLabel.onEditorShow = [this]
    {
        // Every editor the label opens gets the same name filter, so each rename is constrained
        // while it is typed.
        if (auto* editor = nameLabel.getCurrentTextEditor())
            editor->setInputFilter (&nameFilter, false);
    };
    // The label shows its current value once more, through the hook, so that the tile's
    // visibility and title follow it from the start.
    nameLabel.valueChangeRequest (nameLabel.getValue());
    // The accessible title is the name in upper case; handleTextChange keeps it in step after
    // edits.
    setTitle (nameLabel.getValue().toUpperCase());

    // The key comes from the node's "index" property (-1 when absent). It identifies the profile
    // in duplicate, delete and export commands and is separate from positionIndex, which
    // reordering changes.
    key = (int) profile.getProperty (IDs::index, -1);
    soundIdIcon = SvgDrawable::parse (
        juce::String::fromUTF8 (BinaryData::SonarWorksIcon_svg, BinaryData::SonarWorksIcon_svgSize));

    // Only profiles that carry a SoundIdProfile param get this listener. For the others
    // isSoundIdProfile stays false and the icon is never drawn.
    if (const auto soundId = findParam (profile, IDs::SoundIdProfile); soundId.isValid())
    {
        soundIdListener = std::make_unique<shared::PropertyListener> (
            soundId, IDs::value,
            [this] (const juce::var& value)
            {
                // Any nonzero value marks the profile as SoundID.
                isSoundIdProfile = (int) value != 0;
                updateSoundIdIcon();
            },
            true);
    }

    addAndMakeVisible (nameLabel);

    indexListener = std::make_unique<shared::PropertyListener> (
        findParam (profile, IDs::ProfileIndex), IDs::value,
        [this] (const juce::var& value)
        {
            // Each new index makes the panel place the tile again.
            positionIndex = (int) value;
            panel.profileUpdated (this);
        },
        true);

    nameLabel.onTextChange = [this] { handleTextChange(); };

    validListener = std::make_unique<shared::PropertyListener> (
        findParam (profile, IDs::ProfileValid), IDs::value,
        [this] (const juce::var& value)
        {
            // A change of validity recolours the name (red shades when invalid) through update().
            valid = (bool) value;
            update();
        },
        true);

    // Applies font, colours and layout with whatever state the listeners have set so far.
    update();
}

ProfileComponent::~ProfileComponent()
{
    // The label is a member and still exists in the destructor body, so the listener registered on
    // it in the constructor is removed here.
    nameLabel.removeMouseListener (this);
}

void ProfileComponent::handleValueText (juce::String& text)
{
    text = text.toUpperCase();
    // An empty name hides the tile. panel.update() lets the lists recount their rows, since they
    // count only tiles in use.
    setVisible (text.isNotEmpty());
    panel.update();
}

void ProfileComponent::handleTextChange()
{
    const auto text = nameLabel.getText().toUpperCase();
    setTitle (text);

    // An empty edit is not sent, so a rename can never empty a slot and hide its tile.
    if (text.isNotEmpty())
        nameLabel.requestValue (text);

    // The label shows the stored name: the constrained new one, or the old one after an empty edit.
    nameLabel.setText (nameLabel.getValue().toUpperCase(), juce::dontSendNotification);
}

void ProfileComponent::setPositionIndex (int position)
{
    // Only the param is written here. positionIndex changes when the index listener reports the
    // new value.
    indexListener->getTree().setProperty (IDs::value, position, nullptr);
}

void ProfileComponent::setActiveStatus (bool isActive)
{
    // Only a real change triggers update(), which relays out and repaints.
    if (active != isActive)
    {
        active = isActive;
        update();
    }
}

void ProfileComponent::setEdited (bool hasEdits)
{
    if (edited != hasEdits)
    {
        edited = hasEdits;
        saveButton->setVisibility (hasEdits);
    }
}

bool ProfileComponent::isInUse() const
{
    // Use is judged by the stored value, not by the label's text.
    return nameLabel.getValue().isNotEmpty();
}

void ProfileComponent::setProfileName (const juce::String& name)
{
    nameLabel.setText (name, juce::sendNotificationSync);
}

juce::String ProfileComponent::getProfileName() const
{
    return nameLabel.getText();
}

void ProfileComponent::startSaveAnimation()
{
    saveButton->startAnimation();
}

void ProfileComponent::update()
{
    // Every call sets the 12-point kerned font. The icon size in resized() depends on that height.
    const auto font = juce::Font (12.0f).withExtraKerningFactor (0.11f);
    // Every name in the semibold weight: the regular one's thin strokes never show their colour at
    // this size, and the names read at 4.5:1 only as drawn. The active name stands apart by its
    // colour.
    nameLabel.setFont (font.withTypefaceStyle ("SemiBold"));

    nameColour = findColour (active ? VEX::profileActiveTextColourId : VEX::profileTextColourId);

    // An invalid profile is red when active and dark red otherwise, before the legibility
    // adjustment below.
    if (!valid)
        nameColour = active ? juce::Colours::red : juce::Colours::darkred;

    // The table's grey and reds are not all legible on both themes' backgrounds: the nearest
    // legible shade stands in for those that are not.
    nameColour = ColourContrast::readableOn (nameColour, getBackground());

    applyNameColour (nameColour);

    // Only the active tile shows unsaved edits.
    if (!active && edited)
    {
        // Clearing the flag too keeps setEdited's change test consistent, so a later setEdited
        // (true) shows the button again.
        edited = false;
        saveButton->setVisibility (false);
    }

    // Called explicitly because the font height drives the icon's size. For example, 12 px gives a
    // 0.7 × 12 = 8.4 px square.
    resized();
    repaint();
}

void ProfileComponent::applyNameColour (juce::Colour colour)
{
    nameLabel.setColour (juce::Label::textColourId, colour);

    // The drawable is recoloured by swapping the colour it last took (iconColour, white at first)
    // for the new one. Tracking that colour is what lets the next swap find it. Nothing is swapped
    // when the two are equal.
    if (soundIdIcon != nullptr && iconColour != colour)
    {
        soundIdIcon->replaceColour (iconColour, colour);
        iconColour = colour;
    }
}

void ProfileComponent::updateSoundIdIcon()
{
    // The label's current colour includes any hover shift, so the icon matches the name as shown.
    applyNameColour (nameLabel.findColour (juce::Label::textColourId));
    repaint();
}

juce::Colour ProfileComponent::getBackground() const
{
    return findColour (juce::ResizableWindow::backgroundColourId);
}

juce::Colour ProfileComponent::getHoverColour() const
{
    // The active name darkens and the others brighten; where that would leave the name
    // illegible (brightening on the light theme), it moves the other way.
    const auto shifted = active ? nameColour.darker (0.5f) : nameColour.brighter (0.5f);

    // The shift is kept only if it meets the legibility ratio. Otherwise the opposite shift is
    // used, pulled to the nearest legible shade.
    if (ColourContrast::ratio (shifted, getBackground()) >= ColourContrast::legible)
        return shifted;

    return ColourContrast::readableOn (active ? nameColour.brighter (0.5f) : nameColour.darker (0.5f), getBackground());
}

void ProfileComponent::mouseEnter (const juce::MouseEvent&)
{
    applyNameColour (getHoverColour());

    // The label repaints itself on a colour change. Only the icon, which the tile draws, needs the
    // tile repainted.
    if (isSoundIdProfile)
        repaint();
}

void ProfileComponent::mouseExit (const juce::MouseEvent&)
{
    applyNameColour (nameColour);

    if (isSoundIdProfile)
        repaint();
}

void ProfileComponent::mouseDown (const juce::MouseEvent& event)
{
    // Only the right button acts on press; the left button acts on release, through mouseUp.
    if (event.mods.isRightButtonDown())
        triggerRightClick (event.mods);
}

void ProfileComponent::mouseDrag (const juce::MouseEvent& event)
{
    // Dragging starts only after the button has been held 0.11 s. A click released at 0.05 s with
    // some motion therefore still selects.
    if (event.eventTime - event.mouseDownTime >= dragDelay)
        panel.profileMouseDrag (this);
}

void ProfileComponent::mouseUp (const juce::MouseEvent& event)
{
    // Every release comes here, including the one after a right press; menuShown absorbs that
    // case.
    triggerClick (event.mods);
}

void ProfileComponent::triggerClick (const juce::ModifierKeys& modifiers)
{
    // A right-button press with ctrl has opened the menu already; its release opens no second one.
    if (modifiers.isCtrlDown() && !menuShown)
        triggerRightClick (modifiers);

    // The flag is consumed here. The release that follows a menu opening ends without selecting,
    // and the next click behaves normally.
    if (menuShown)
    {
        menuShown = false;
        return;
    }

    // A valid tile is selected by the panel; an invalid one needs confirmation first.
    if (valid)
        panel.profileMouseUp (this);
    else
        confirmInvalidSelection();
}

void ProfileComponent::confirmInvalidSelection()
{
    auto* alerts = AlertWindowSource::get();

    // Without an alert window source, nothing is selected.
    if (alerts == nullptr)
        return;

    juce::Component::SafePointer<ProfileComponent> tile (this);
    alerts->showAlertWindow ("Warning",
                             "There appears to be a problem with this profile which might cause unexpected "
                             "behaviour if recalled. Do you wish to continue ?",
                             {{"CONTINUE", true}, {"CANCEL", true}}, juce::MessageBoxIconType::NoIcon,
                             getTopLevelComponent(),
                             [tile] (int result, juce::String)
                             {
                                 // The code treats result 1, the first button (CONTINUE), as
                                 // consent; CANCEL or a closed window selects nothing.
                                 if (tile != nullptr && result == 1)
                                     tile->panel.profileMouseUp (tile.getComponent());
                             });
}

void ProfileComponent::triggerRightClick (const juce::ModifierKeys& modifiers)
{
    // Set before the menu opens, so the coming mouseUp is absorbed by triggerClick.
    menuShown = true;

    juce::PopupMenu menu;
    menu.addItem (renameItem, "Rename");
    menu.addItem (deleteItem, "Delete");
    // Duplicate is disabled while the UI state marks the profile list full.
    menu.addItem (duplicateItem, "Duplicate", !(bool) uiState.getProperty (IDs::ProfileListFull, false));
    menu.addItem (exportItem, "Export");

    // Read data needs ctrl and the right button together. Ctrl+Return or a ctrl left click opens
    // the menu without it.
    if (modifiers.isCtrlDown() && modifiers.isRightButtonDown())
        menu.addItem (readDataItem, "Read data");

    juce::Component::SafePointer<ProfileComponent> tile (this);
    menu.showMenuAsync (juce::PopupMenu::Options(),
                        [tile] (int result)
                        {
                            // A device update may have rebuilt the tiles meanwhile.
                            if (tile != nullptr)
                                tile->handleMenuResult (result);
                        });
}

void ProfileComponent::handleMenuResult (int result)
{
    switch (result)
    {
        case renameItem:
            // The edit is committed through handleTextChange.
            nameLabel.showEditor();
            break;

        case deleteItem:
            confirmDelete();
            break;

        case duplicateItem:
            // Commands carry the profile's key, not its position, so reordering does not change
            // their target.
            panel.sendCommand (ProfilesPanel::duplicateProfileCommand, key);
            break;

        case exportItem:
            juce::Logger::writeToLog ("Exporting profile " + juce::String (key));

            // Without an application instance the export is only logged.
            if (auto* application = VexClientApplication::getInstance())
                application->exportCurrentProfile (key, getProfileName());

            break;

        case readDataItem:
            panel.sendCommand (ProfilesPanel::exportProfileCommand, key);
            break;

        default:
            break;
    }

    // The hook runs for every result, including 0 when the menu is dismissed.
    if (onMenuResult)
        onMenuResult (result);
}

void ProfileComponent::confirmDelete()
{
    auto* alerts = AlertWindowSource::get();

    // Deleting cannot be undone, so it never happens without the user's confirmation.
    if (alerts == nullptr)
    {
        juce::Logger::writeToLog ("Delete of profile " + juce::String (key) + " not confirmed: no alert window");
        return;
    }

    juce::Component::SafePointer<ProfileComponent> tile (this);
    alerts->showAlertWindow (
        "CONFIRM",
        "Once completed this operation cannot be undone. Are you sure you want to delete '" + getProfileName() + "' ?",
        {{"CONFIRM", true}, {"CANCEL", true}}, juce::MessageBoxIconType::NoIcon, getTopLevelComponent(),
        [tile] (int result, juce::String)
        {
            // Only result 1 (CONFIRM) sends the delete.
            if (tile != nullptr && result == 1)
                tile->panel.sendCommand (ProfilesPanel::deleteProfileCommand, tile->key);
        });
}

bool ProfileComponent::keyPressed (const juce::KeyPress& press)
{
    // Return acts as a click with its modifiers, so Ctrl+Return opens the menu, as the help text
    // says.
    if (press.getKeyCode() == juce::KeyPress::returnKey)
    {
        triggerClick (press.getModifiers());
        return true;
    }

    const auto up = press.getKeyCode() == juce::KeyPress::upKey;
    const auto down = press.getKeyCode() == juce::KeyPress::downKey;

    if (!press.getModifiers().isShiftDown() || !(up || down))
        return false;

    // For example, a tile at position 2 with Shift+Up targets 1. If a valid other tile is at 1,
    // position 1 is written and "position 2" is announced.
    const auto target = positionIndex + (up ? -1 : 1);
    auto* neighbour = panel.getProfileComponentWithPosition (target);

    // Moves happen only onto an existing, valid, different tile. The top tile's Shift+Up gives
    // target -1 and is refused.
    if (target < 0 || neighbour == nullptr || neighbour == this || !neighbour->isValid())
        return false;

    setPositionIndex (target);
    AccessibilityModelAnnouncer::post ("Profile moved to position " + juce::String (target + 1));
    return true;
}

void ProfileComponent::lookAndFeelChanged()
{
    update();
    // The icon is recoloured after update(), which has already set the label's new colour.
    updateSoundIdIcon();
}

void ProfileComponent::resized()
{
    auto area = getLocalBounds();
    area.removeFromRight (rightMargin);

    // The icon is a square 0.7 × the font height, centred in a 25 px slot.
    auto iconSlot = area.removeFromRight (iconSlotWidth).toFloat();
    const auto side = 0.7f * nameLabel.getFont().getHeight();
    iconArea = juce::Rectangle<float> (side, side).withCentre (iconSlot.getCentre());

    // The save button takes 12 px just left of the icon slot.
    saveButton->setBounds (area.removeFromRight (saveButtonWidth));
    nameLabel.setBounds (area);
}

void ProfileComponent::paint (juce::Graphics& g)
{
    // The active profile's name is underlined: a mark that tells it from the others without
    // telling shades apart.
    if (active && valid && !nameLabel.isBeingEdited())
    {
        const auto font = nameLabel.getFont();
        const auto area = nameLabel.getBounds().toFloat();
        // The underline is no wider than the label. It sits half a font height below the label's
        // centre line, just under the text, and is 2 px thick.
        const auto width = juce::jmin (area.getWidth(), font.getStringWidthFloat (nameLabel.getText()));
        g.setColour (nameLabel.findColour (juce::Label::textColourId));
        g.fillRect (area.getX(), area.getCentreY() + font.getHeight() / 2.0f, width, 2.0f);
    }

    // Positions 0 to 3 get a badge numbered 1 to 4, a 24 px ellipse at the tile's right edge.
    if (juce::isPositiveAndBelow (positionIndex, 4))
    {
        const juce::Rectangle<float> badge ((float) getWidth() - 24.0f, 1.0f, 24.0f, (float) getHeight() - 2.0f);
        g.setColour (findColour (VEX::panelBackgroundColourId));
        g.fillEllipse (badge);
        g.setColour (findColour (juce::TextButton::textColourOffId));
        // Semibold: the regular weight's strokes never show their colour at this size.
        g.setFont (juce::Font (11.0f).withTypefaceStyle ("SemiBold"));
        g.drawText (juce::String (positionIndex + 1), badge, juce::Justification::centred, false);
    }

    if (isSoundIdProfile && soundIdIcon != nullptr)
        soundIdIcon->drawWithin (g, iconArea, juce::RectanglePlacement::centred, 1.0f);
}

std::unique_ptr<juce::AccessibilityHandler> ProfileComponent::createAccessibilityHandler()
{
    return std::make_unique<ProfileAccessibilityHandler> (*this);
}

bool ProfileComponent::isInterestedInDragSource (const SourceDetails& details)
{
    // Any other component is accepted here; itemDropped then ignores sources that are not tiles.
    return details.sourceComponent != nullptr && details.sourceComponent.get() != this;
}

void ProfileComponent::itemDropped (const SourceDetails& details)
{
    // A drop from a non-tile does nothing; a tile dropped here asks the panel to move it.
    if (auto* source = dynamic_cast<ProfileComponent*> (details.sourceComponent.get()))
        panel.handleProfileMove (source, this);
}
