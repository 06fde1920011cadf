/*
 * Keeps one ProfileComponent tile for each `Profile` node whose position is below the limit, and
 * shares the `tiles` vector with two containers: positions 0–3 go to the fixed list, and higher
 * positions go to the scrolled list in the viewport. setModel must run before anything else works:
 * it drops the old tiles and listeners, rebuilds them from the tree, then places the tiles through
 * update. Property listeners mirror the model's current-profile key, each profile's validity flag
 * and the unsaved-changes flag onto the tiles and the add button. Selection writes the key into
 * the tree and marks the tiles, and runProfileOperation holds a follow-up step until the device
 * confirms or the wait times out.
 */
#include "ProfilesPanel.h"

#include "ProfileOperationWatcher.h"

#include "app/VexClientApplication.h"
#include "lookandfeel/BinaryData.h"
#include "lookandfeel/ColourContrast.h"
#include "lookandfeel/VexPalette.h"
#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"

namespace
{
namespace IDs = shared::IDs;

// The base icon colour; lookAndFeelChanged shades it for contrast before the buttons use it.
const juce::Colour iconGrey{0xff757575};

// Positions below this belong to the fixed container; the user container starts here and runs up
// to maxNumProfiles.
constexpr int fixedPositions = 4;
constexpr int iconSize = 14;
} // namespace

// maxNumProfiles is declared before both containers, so the user container's range is built from
// its default, not from a device's limit.
ProfilesPanel::ProfilesPanel (juce::ValueTree uiStateTree)
    : juce::GroupComponent ("ProfilesPanel", "SPEAKER PROFILES")
    , userContainer (tiles, fixedPositions, maxNumProfiles)
    , fixedContainer (tiles, 0, fixedPositions)
    , uiState (std::move (uiStateTree))
{
    setTitle ("Profiles");
    setFocusContainerType (juce::Component::FocusContainerType::focusContainer);

    // The buttons get no click handlers until setModel, because both handlers act on a bound
    // model.
    addButton = std::make_unique<ExtendedDrawableButton> (
        "Add Profile", juce::DrawableButton::ImageFitted,
        juce::String::fromUTF8 (BinaryData::PlusIcon_svg, BinaryData::PlusIcon_svgSize), iconGrey,
        "CREATE A NEW PROFILE");
    importButton = std::make_unique<ExtendedDrawableButton> (
        "Import Profile", juce::DrawableButton::ImageFitted,
        juce::String::fromUTF8 (BinaryData::ImportIcon_svg, BinaryData::ImportIcon_svgSize), iconGrey,
        "IMPORT A NEW PROFILE");
    addAndMakeVisible (*addButton);
    addAndMakeVisible (*importButton);

    // Created here so that setModel can hand it the name filter.
    alertWindowManager = std::make_unique<AlertWindowManager>();

    addAndMakeVisible (fixedContainer);
    // Not owned by the viewport: the user container is a member of the panel.
    viewport.setViewedComponent (&userContainer, false);
    viewport.setScrollBarsShown (true, false);
    addAndMakeVisible (viewport);
    setInterceptsMouseClicks (true, true);
    // The buttons exist only from here on, so their icons are shaded once for the current theme.
    lookAndFeelChanged();
}

ProfilesPanel::~ProfilesPanel()
{
    // The tiles call back into the panel while they go.
    pendingOperation.reset();
    // Listeners go before the tiles, so a tree change during teardown cannot run setActiveProfile
    // or handleNumActiveProfilesChange over tiles that are going.
    currentProfileListener.reset();
    unsavedChangesListener.reset();
    validListeners.clear();
    // Both raw pointers are cleared before the vector that owns their tiles is emptied.
    activeProfile = nullptr;
    draggedProfile = nullptr;
    // Tiles leave their containers before they are destroyed.
    fixedContainer.removeAllChildren();
    userContainer.removeAllChildren();
    tiles.clear();
}

// Looks under the `Profiles` node itself (current key, unsaved changes), not under a single
// profile.
juce::ValueTree ProfilesPanel::findParam (const juce::String& name) const
{
    return shared::ValueTreeHelpers::findParam (profilesTree, name);
}

void ProfilesPanel::setModel (juce::ValueTree profiles, juce::ValueTree,
                              std::shared_ptr<shared::ValueModelService> models, CommandSender sender)
{
    // Old tiles leave the containers, and the pointers into them are cleared, before `tiles` is
    // emptied; validity listeners go too, since they belong to the old tree.
    fixedContainer.removeAllChildren();
    userContainer.removeAllChildren();
    validListeners.clear();
    activeProfile = nullptr;
    draggedProfile = nullptr;
    tiles.clear();
    commandSender = std::move (sender);
    profilesTree = profiles;

    // Read before the tiles are made, because the limit decides which profiles get a tile and
    // whether the list is full.
    configMaxNumProfiles (models);

    // The panel owns the filter; the alert manager only gets a pointer to it.
    nameFilter = std::make_unique<shared::ui::ProfileNameTextEditorFilter> (profilesTree, models);
    alertWindowManager->setTextFilter (nameFilter.get());

    for (const auto& child : profilesTree)
    {
        if (!child.hasType (IDs::Profile))
            continue;

        // Only positions below the limit get a tile; with a limit of 32, a profile at position 32
        // has none, but its validity flag is still counted below.
        if ((int) shared::ValueTreeHelpers::findParam (child, IDs::ProfileIndex)[IDs::value] < maxNumProfiles)
            tiles.push_back (std::make_unique<ProfileComponent> (
                child, models, *this, [this] (int id, const juce::var& argument) { sendCommand (id, argument); },
                uiState));

        // Every profile with a validity flag gets a listener that recounts the valid profiles.
        if (const auto valid = shared::ValueTreeHelpers::findParam (child, IDs::ProfileValid); valid.isValid())
            validListeners.push_back (std::make_unique<shared::PropertyListener> (
                valid, IDs::value, [this] (const juce::var&) { handleNumActiveProfilesChange(); }, true));
    }

    // The old listener is dropped first, so without a current-key param no listener remains.
    currentProfileListener.reset();

    if (const auto current = findParam (IDs::currentProfileKey); current.isValid())
        currentProfileListener = std::make_unique<shared::PropertyListener> (
            current, IDs::value,
            [this] (const juce::var& value)
            {
                juce::Logger::writeToLog ("Model preset: " + value.toString());
                // The key is the profile node's index, compared with each tile's key.
                setActiveProfile ((int) value);
            },
            true);

    addButton->onClick = [this] { createProfile(); };
    importButton->onClick = []
    {
        if (auto* application = VexClientApplication::getInstance())
            application->importProfile();
    };

    // Counts and places once all tiles exist, whatever the listeners have done so far.
    handleNumActiveProfilesChange();
    update();

    unsavedChangesListener = std::make_unique<shared::PropertyListener> (
        findParam (IDs::unsavedChanges), IDs::value,
        [this] (const juce::var& value)
        {
            // Kept so that a tile made active later by setActiveProfile gets the same edited
            // state.
            hasUnsavedChanges = (bool) value;

            if (activeProfile != nullptr)
                activeProfile->setEdited (hasUnsavedChanges);
        },
        true);
}

// Only the first child with a position param is examined. Its param's key names a value model
// whose range end is the highest position, so a range of 0..31 gives a limit of 32. Without models
// or a matching model, the previous limit stays.
void ProfilesPanel::configMaxNumProfiles (const std::shared_ptr<shared::ValueModelService>& models)
{
    for (const auto& child : profilesTree)
    {
        const auto position = shared::ValueTreeHelpers::findParam (child, IDs::ProfileIndex);

        if (!position.isValid())
            continue;

        if (models != nullptr)
            if (auto model = models->getValueModel ((int) position[IDs::key]))
                maxNumProfiles = (int) model->getRange().getEnd() + 1;

        return;
    }
}

// Counts profiles whose validity flag is true, not tiles. With a limit of 32 and 32 valid
// profiles, the add button is disabled and `ProfileListFull` becomes true.
void ProfilesPanel::handleNumActiveProfilesChange()
{
    int count = 0;

    for (const auto& child : profilesTree)
        if (child.hasType (IDs::Profile) &&
            (bool) shared::ValueTreeHelpers::findParam (child, IDs::ProfileValid)[IDs::value])
            ++count;

    addButton->setEnabled (count < maxNumProfiles);
    uiState.setProperty (IDs::ProfileListFull, count >= maxNumProfiles, nullptr);
}

bool ProfilesPanel::isListFull() const
{
    // Reads false until the first count has been published.
    return (bool) uiState.getProperty (IDs::ProfileListFull, false);
}

void ProfilesPanel::setActiveProfile (int key)
{
    // A key with no tile leaves every tile inactive and no active profile.
    activeProfile = nullptr;

    for (const auto& tile : tiles)
    {
        tile->setActiveStatus (tile->getKey() == key);

        if (tile->getKey() == key)
            activeProfile = tile.get();
    }

    // The new active tile takes on the model's unsaved-changes flag.
    if (activeProfile != nullptr)
        activeProfile->setEdited (hasUnsavedChanges);
}

ProfileComponent* ProfilesPanel::getTileWithKey (int key) const
{
    for (const auto& tile : tiles)
        if (tile->getKey() == key)
            return tile.get();

    return nullptr;
}

void ProfilesPanel::selectProfile (ProfileComponent* tile)
{
    // Clicking the active tile does nothing; if the active profile is edited, the switch waits for
    // the dialog's answer.
    if (tile == nullptr || (activeProfile != nullptr && tile->getKey() == activeProfile->getKey()))
        return;

    if (activeProfile != nullptr && activeProfile->getEditedState())
    {
        showSwitchDialog (tile->getKey(), tile->getProfileName());
        return;
    }

    selectKey (tile->getKey());
}

void ProfilesPanel::selectKey (int key)
{
    juce::Logger::writeToLog ("UI Select preset: " + juce::String (key));
    // The key goes into the model first, then the tiles are marked directly.
    findParam (IDs::currentProfileKey).setProperty (IDs::value, key, nullptr);
    setActiveProfile (key);
}

void ProfilesPanel::setDeviceClient (shared::NetworkDeviceClient* client, int timeoutMs)
{
    deviceClient = client;
    // The time-out applies only to operations started after this call.
    operationTimeoutMs = timeoutMs;
}

void ProfilesPanel::runProfileOperation (int commandId, const juce::var& argument, std::function<void (bool)> then)
{
    auto* client = deviceClient;

    if (client == nullptr)
        if (auto* application = VexClientApplication::getInstance())
            client = &application->getDeviceClient();

    // Destroying the earlier watcher means its `then` never runs.
    pendingOperation.reset();

    if (client != nullptr)
        pendingOperation = std::make_unique<ProfileOperationWatcher> (
            *client, profilesTree,
            [this, then] (bool confirmed)
            {
                // The watcher is released after its call, outside its own notification.
                juce::MessageManager::callAsync (
                    [panel = juce::Component::SafePointer<ProfilesPanel> (this), done = pendingOperation.get()]
                    {
                        // Only the watcher that fired is released; if another operation has been
                        // armed in the meantime, the pointers differ and the newer watcher stays.
                        if (panel != nullptr && panel->pendingOperation.get() == done)
                            panel->pendingOperation.reset();
                    });
                // Runs at once, inside the watcher's notification, before the release above.
                then (confirmed);
            },
            operationTimeoutMs);

    if (pendingOperation == nullptr || !pendingOperation->isWatching())
    {
        // Nothing can confirm the operation: it counts as not confirmed, like a time-out.
        juce::Logger::writeToLog ("Profile command " + juce::String (commandId) + " sent without confirmation");
        pendingOperation.reset();
        // The command is still sent; only the confirmation is missing.
        sendCommand (commandId, argument);
        // Deferred so that `then` always runs after this call returns, as it does in the watched
        // case.
        juce::MessageManager::callAsync (
            [panel = juce::Component::SafePointer<ProfilesPanel> (this), then]
            {
                if (panel != nullptr)
                    then (false);
            });
        return;
    }

    // Sent only once the watcher is armed, so the device's report cannot arrive before the wait
    // exists.
    sendCommand (commandId, argument);
}

void ProfilesPanel::sendCommand (int commandId, const juce::var& argument)
{
    // A new profile (commands 2 and 5) is named by the device from the command's argument; its
    // slot shows that name when the device reports it. Nothing is written to any slot here, so
    // another client's new profile keeps its own name.
    if (commandSender)
        commandSender (commandId, argument);
}

void ProfilesPanel::update()
{
    for (const auto& tile : tiles)
    {
        // Tiles of unused slots stay hidden but are still placed, so they appear in their list
        // once they come into use.
        tile->setVisible (tile->isInUse());
        setContainer (tile.get());
    }

    refreshContainers();
}

void ProfilesPanel::profileUpdated (ProfileComponent* tile)
{
    setContainer (tile);
    refreshContainers();
}

void ProfilesPanel::setContainer (ProfileComponent* tile)
{
    if (tile == nullptr)
        return;

    // A tile whose position crossed the boundary, e.g. from 3 to 5, is added to the other
    // container, which takes it out of its old parent.
    auto& container = fixedContainer.holds (tile->getPositionIndex()) ? fixedContainer : userContainer;

    if (tile->getParentComponent() != &container)
        container.addChildComponent (tile);
}

void ProfilesPanel::refreshContainers()
{
    // The containers lay out first, because resized reads their row counts.
    fixedContainer.resized();
    userContainer.resized();
    resized();
    repaint();
}

void ProfilesPanel::resized()
{
    const auto w = getWidth();
    importButton->setBounds (w - 29, 15, iconSize, iconSize);
    // With a width of 300, import sits at x 271 and add at x 252.
    addButton->setBounds (w - 48, 15, iconSize, iconSize);

    // With a height of 400: h = 372, heading 22, y = 36, and 350 left for the lists.
    const auto h = juce::jmax (0, getHeight() - 28);
    const auto heading = juce::jmin (h, 22);
    const auto y = 14 + heading;
    const auto width = juce::jmax (0, w - 40);
    const auto rest = h - heading;

    const auto fixedHeight = juce::jmin (rest, rowHeight * fixedContainer.getNumRows());
    fixedContainer.setBounds (20, y, width, fixedHeight);

    // The scroll position is restored after the user container is resized, so a refresh does not
    // move the user's view.
    const auto viewPosition = viewport.getViewPosition();
    viewport.setBounds (20, y + fixedHeight + listGap, juce::jmax (0, w - 45),
                        juce::jmax (0, rest - fixedHeight - listGap));
    userContainer.setSize (width, rowHeight * userContainer.getNumRows());
    viewport.setViewPosition (viewPosition);
}

void ProfilesPanel::lookAndFeelChanged()
{
    // The icons' grey is shaded until it reads on the window's background beneath the panel.
    const auto icon = ColourContrast::readableOn (iconGrey, findColour (juce::ResizableWindow::backgroundColourId));
    addButton->setIconColours (icon);
    importButton->setIconColours (icon);
}

void ProfilesPanel::paint (juce::Graphics& g)
{
    juce::GroupComponent::paint (g);

    // The divider sits in the middle of the gap, 14 px below the fixed list, 1 px high and as wide
    // as the fixed list.
    const auto lineY = (float) fixedContainer.getBottom() + (float) listGap / 2.0f;
    g.setColour (findColour (VEX::secondaryColourId));
    g.fillRect (juce::Rectangle<float> ((float) fixedContainer.getX(), lineY, (float) fixedContainer.getWidth(), 1.0f));
}

void ProfilesPanel::profileMouseDrag (ProfileComponent* tile)
{
    if (tile == nullptr || isDragAndDropActive())
        return;

    // Recorded so that the mouse-up ending the drag does not also select the tile.
    draggedProfile = tile;
    startDragging ({}, tile);
}

void ProfilesPanel::profileMouseUp (ProfileComponent* tile)
{
    // Selection happens only when no drag started; the drag record is cleared either way.
    if (draggedProfile == nullptr)
        selectProfile (tile);

    draggedProfile = nullptr;
}

void ProfilesPanel::handleProfileMove (ProfileComponent* source, ProfileComponent* target)
{
    if (source == nullptr || target == nullptr)
        return;

    // The source takes the target's position index, and the containers lay out again.
    source->setPositionIndex (target->getPositionIndex());
    refreshContainers();
}

ProfileComponent* ProfilesPanel::getProfileComponentWithPosition (int position) const
{
    // Returns the exact match; otherwise the last tile in vector order with a lower position, not
    // the nearest one. With tiles at 0, 5, 2, a search for 4 gives the tile at 2; if every
    // position is higher, it gives null.
    ProfileComponent* below = nullptr;

    for (const auto& tile : tiles)
    {
        if (tile->getPositionIndex() == position)
            return tile.get();

        if (tile->getPositionIndex() < position)
            below = tile.get();
    }

    return below;
}

bool ProfilesPanel::isInterestedInDragSource (const SourceDetails& details)
{
    return dynamic_cast<ProfileComponent*> (details.sourceComponent.get()) != nullptr;
}

void ProfilesPanel::itemDropped (const SourceDetails& details)
{
    auto* source = dynamic_cast<ProfileComponent*> (details.sourceComponent.get());

    if (source == nullptr)
        return;

    const auto y = details.localPosition.y;
    const auto fixedBottom = fixedContainer.getBottom();
    int position;

    // With the fixed list ending at y 200: y 150 gives position 0, y 210 the fixed list's last
    // active position, and lower points the user list's first position, or its last active one
    // past the end of the list.
    if (y < fixedBottom + 20)
    {
        position = y <= fixedBottom ? 0 : fixedContainer.getLastActiveProfilePosition();
    }
    else
    {
        // The user list's bottom is converted into panel coordinates, so the viewport's scroll is
        // taken into account.
        const auto userBottom = getLocalPoint (&userContainer, juce::Point<int> (0, userContainer.getHeight())).y;
        position = y <= userBottom ? fixedPositions : userContainer.getLastActiveProfilePosition();
    }

    // Looks up the target as getProfileComponentWithPosition does, so a missing slot falls back to
    // a tile at a lower position.
    if (auto* target = getProfileComponentWithPosition (position))
        handleProfileMove (source, target);
}
