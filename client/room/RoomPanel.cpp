/*
 * Builds and lays out the room view. Each output child of the model gets a RoomOutputButton,
 * placed in a juce::Grid cell that the fixed table gives by output id. An empty last grid item
 * marks the listener's spot, and the view also holds a setup toggle and two clear buttons.
 * `setModel` rebuilds the buttons, and `setMeters` creates a new OutputWaveManager with one wave
 * indicator per meter. Indicator i pairs with button i, the same order in which meter values
 * arrive. Selection is written to the uiState tree and reported through `onOutputSelected`. Mute
 * and solo changes return from each button to `updateRoomButtonsSoloState`, and the static drawing
 * is cached in `background`.
 */
#include "RoomPanel.h"

#include "accessibility/AccessibilityModelAnnouncer.h"
#include "lookandfeel/BinaryData.h"
#include "lookandfeel/ColourContrast.h"
#include "lookandfeel/VexLookAndFeel.h"
#include "lookandfeel/VexPalette.h"
#include "lookandfeel/VexReadableColours.h"
#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"
#include "windows/WindowIDs.h"

#include <cmath>

// Entry k-1 is the zero-based (column, row) of output id k, so the 16 entries also bound the valid
// ids to 1 through 16.
const std::vector<juce::Point<int>> RoomPanel::_btnColumnRowIndex{{0, 0}, {4, 0}, {2, 0}, {2, 1}, {0, 4}, {4, 4},
                                                                  {0, 6}, {4, 6}, {0, 2}, {4, 2}, {1, 1}, {3, 1},
                                                                  {1, 3}, {3, 3}, {1, 5}, {3, 5}};

namespace
{
namespace IDs = shared::IDs;

// One-based grid lines of the listener's spot.
constexpr int listenerColumnLine = 3, listenerRowLine = 4;

/** The group of an output: the first element of a "groupIndex" array (0 when empty), else its
    integer value. */
shared::OutputIds::OUTPUT_GROUPS readGroup (const juce::var& groupIndex)
{
    // [3, 5] gives 3, [] gives 0, and a plain 4 gives 4.
    if (const auto* array = groupIndex.getArray())
        return (shared::OutputIds::OUTPUT_GROUPS) (array->isEmpty() ? 0 : (int) array->getReference (0));

    return (shared::OutputIds::OUTPUT_GROUPS) (int) groupIndex;
}

void setUpClearButton (ParameterIconButton& button, const juce::String& title)
{
    button.getProperties().set ("style", (int) VEX::ButtonStyle::pill);
    button.setIcon (juce::String::createStringFromData (BinaryData::EraseIcon_svg, BinaryData::EraseIcon_svgSize),
                    juce::Colours::white, 1.0f);
    button.setTitle (title);
}
} // namespace

RoomPanel::RoomPanel (juce::ValueTree uiStateTree, bool showHeading, int horizontal, int top)
    : juce::GroupComponent ("RoomPanel", showHeading ? "ROOM" : "")
    , horizontalMargin (horizontal)
    , topMargin (top)
    , setupButton ("SETUP")
    , uiState (std::move (uiStateTree))
    , clearSoloButton ("SOLO")
    , clearMuteButton ("MUTE")
{
    setupButton.setButtonText ("SETUP");
    setupButton.setTitle ("Setup");
    setupButton.getProperties().set ("style", (int) VEX::ButtonStyle::pill);
    setupButton.accessibleToggle = true;
    addChildComponent (setupButton);
    // The setup toggle exists in every case but shows only with the heading.
    setupButton.setVisible (showHeading);

    setUpClearButton (clearSoloButton, "Clear All Solo");
    setUpClearButton (clearMuteButton, "Clear All Mute");
    // The clear buttons run the same code as an Alt-click on a speaker.
    clearSoloButton.onClick = [this] { unsoloAllButtons(); };
    clearMuteButton.onClick = [this] { unmuteAllButtons(); };
    // Added hidden; `updateRoomButtonsSoloState` shows each one only while some output is soloed
    // or muted.
    addChildComponent (clearSoloButton);
    addChildComponent (clearMuteButton);

    setTitle ("Room");
    setFocusContainerType (juce::Component::FocusContainerType::focusContainer);

    if (uiState.isValid())
    {
        // Defaults are written only when absent: a fresh tree gets output 1 in the STEREO group.
        if (!uiState.hasProperty (UI::IDs::OutputSelected))
        {
            uiState.setProperty (UI::IDs::OutputSelected, 1, nullptr);
            uiState.setProperty (UI::IDs::OutputGroupSelected, shared::OutputIds::STEREO, nullptr);
        }

        if (!uiState.hasProperty (UI::IDs::OutputTypeSelected))
            uiState.setProperty (UI::IDs::OutputTypeSelected, shared::OutputIds::STEREO, nullptr);
    }

    grid.justifyItems = juce::Grid::JustifyItems::center;
    grid.alignItems = juce::Grid::AlignItems::center;
    grid.columnGap = juce::Grid::Px (0);
    grid.rowGap = juce::Grid::Px (0);
    // Applies the theme colours now, before any speaker exists.
    lookAndFeelChanged();
}

RoomPanel::~RoomPanel()
{
    // The manager is unhooked from the meters before it is destroyed.
    if (meterClient != nullptr && waveManager != nullptr)
        meterClient->removeListener (waveManager.get());

    grid.items.clear();
    outputButtons.clear();
    // The manager is destroyed before the indicators, because its destructor still calls the
    // indicators in its list.
    waveManager.reset();
    waveIndicators.clear();
}

// With an invalid tree, writes are dropped silently.
void RoomPanel::writeUiState (const juce::Identifier& key, const juce::var& value)
{
    if (uiState.isValid())
        uiState.setProperty (key, value, nullptr);
}

void RoomPanel::setModel (const juce::ValueTree& outputsTree, std::shared_ptr<shared::ValueModelService> service)
{
    outputs = outputsTree;
    valueModels = std::move (service);
    createAndBindComponents();
}

void RoomPanel::createAndBindComponents()
{
    grid.items.clear();
    outputButtons.clear();
    // Resets the layout that a previous model of three or fewer speakers may have centred and
    // enlarged.
    buttonSize = 60;
    // The grid has at least as many rows as the listener's row line.
    rowCount = listenerRowLine;
    grid.justifyContent = juce::Grid::JustifyContent::spaceAround;
    grid.alignContent = juce::Grid::AlignContent::spaceAround;
    grid.templateColumns.clear();
    grid.templateRows.clear();
    grid.autoColumns = juce::Grid::TrackInfo (juce::Grid::Fr (1));
    grid.autoRows = juce::Grid::TrackInfo (juce::Grid::Fr (1));

    for (auto child : outputs)
    {
        const auto index = (int) child.getProperty (IDs::index);
        // A missing `outputId` falls back to `index`.
        const auto outputId = (int) child.getProperty (IDs::outputId, index);

        // Ids outside 1 through 16 have no table cell and are skipped.
        if (outputId < 1 || outputId > (int) _btnColumnRowIndex.size())
            continue;

        const auto group = readGroup (child.getProperty (IDs::groupIndex));
        auto button = std::make_unique<RoomOutputButton> (this, group, outputId, child[IDs::name].toString());
        auto* raw = button.get();
        raw->setRadioGroupId (1);
        // `raw` stays valid because `outputButtons` owns the button for as long as its callback
        // can run.
        raw->onClick = [this, raw, index, group] { selectOutput (*raw, index, group); };

        // Mute and Solo are param children found by their name property; an output lacking one
        // simply has no toggle for it.
        if (auto mute = shared::ValueTreeHelpers::getChildOfTypeAndProperty (child, IDs::param, IDs::name, "Mute");
            mute.isValid())
            raw->setMuteParameter (mute, valueModels);

        if (auto solo = shared::ValueTreeHelpers::getChildOfTypeAndProperty (child, IDs::param, IDs::name, "Solo");
            solo.isValid())
            raw->setSoloParameter (solo, valueModels);

        setUpButtonStyle (*raw, VEX::ButtonStyle::roomOutput, VEX::getSpeakerGroupColour (group));
        addAndMakeVisible (raw);

        const auto cell = _btnColumnRowIndex[(size_t) outputId - 1];
        const auto rowLine = cell.y + 1, columnLine = cell.x + 1;
        // The SUB speaker's item ends two lines below its start, so `rowCount` counts its extra
        // row.
        const auto rowEnd = outputId == shared::OutputIds::SUB ? rowLine + 2 : rowLine;
        grid.items.add (juce::GridItem (*raw).withArea (rowLine, columnLine, rowEnd, columnLine));
        rowCount = juce::jmax (rowCount, rowEnd > rowLine ? rowEnd - 1 : rowLine);
        outputButtons.push_back (std::move (button));
    }

    // Over the speakers, should a small room ever bring them together: a clear button takes the
    // clicks wherever it is drawn.
    clearMuteButton.toFront (false);
    clearSoloButton.toFront (false);

    // Dimming and clear-button visibility are computed before a selection is made.
    updateRoomButtonsSoloState();

    if (!outputButtons.empty())
    {
        // The stored value is used as a position in `outputButtons`. A value of 0, or one past the
        // number of buttons, resets the tree to 1 and STEREO.
        auto selected = uiState.isValid() ? (int) uiState.getProperty (UI::IDs::OutputSelected, 1) : 1;

        if (selected <= 0 || selected > (int) outputButtons.size())
        {
            writeUiState (UI::IDs::OutputSelected, 1);
            writeUiState (UI::IDs::OutputGroupSelected, shared::OutputIds::STEREO);
            selected = 1;
        }

        auto& button = *outputButtons[(size_t) selected - 1];
        // `dontSendNotification` keeps `selectOutput` from running, so the callback is called
        // directly instead.
        button.setToggleState (true, juce::dontSendNotification);

        if (onOutputSelected)
            onOutputSelected (selected, button.getGroupId());
    }

    updateButtonsColourScheme();

    // Existing indicators are paired again by position with the new buttons, and brought in front
    // of them, since the buttons were added later.
    for (size_t i = 0; i < waveIndicators.size(); ++i)
    {
        waveIndicators[i]->toFront (false);

        if (i < outputButtons.size())
            outputButtons[i]->setIndicator (waveIndicators[i].get());
    }

    // This must be the last grid item: `getListenerSpotBounds` and `paintBackground` take the last
    // item as the listener's spot.
    grid.items.add (juce::GridItem().withArea (listenerRowLine, listenerColumnLine));

    // Three or fewer speakers are centred and given a nominal cell of 75 instead of 60.
    if (outputButtons.size() <= 3)
    {
        grid.justifyContent = juce::Grid::JustifyContent::center;
        grid.alignContent = juce::Grid::AlignContent::center;
        buttonSize = 75;
    }

    resized();
    repaint();
}

void RoomPanel::selectOutput (RoomOutputButton& button, int index, int group)
{
    // Outside setup mode the click's meaning is handled by the button's own mute and solo code.
    if (!setupMode)
        return;

    writeUiState (UI::IDs::OutputGroupSelected, group);
    writeUiState (UI::IDs::OutputSelected, index);

    if (onOutputSelected)
        onOutputSelected (index, group);

    // Radio behaviour is done by hand: every other button is cleared without notification.
    button.setToggleState (true, juce::dontSendNotification);

    for (auto& other : outputButtons)
        if (other.get() != &button)
            other->setToggleState (false, juce::dontSendNotification);
}

void RoomPanel::setMeters (juce::ValueTree&, shared::MeterGroupDescription& group, long long& nodeUid, int& deviceKey,
                           shared::MeterClient& client)
{
    if (meterClient != nullptr && waveManager != nullptr)
        meterClient->removeListener (waveManager.get());

    // Indicators are 0.3 of the nominal cell: 18 for 60 and 22 for 75. `resized` later rescales
    // them to the actual cell.
    const auto size = (int) ((float) buttonSize * 0.3f);
    // The old manager is destroyed here while the old indicators still exist, which its destructor
    // needs.
    waveManager = std::make_unique<OutputWaveManager> (group, nodeUid, deviceKey,
                                                       juce::Rectangle<int> (0, 0, size, size), 25, 0.25f);

    for (auto& button : outputButtons)
        button->setIndicator (nullptr);

    waveIndicators.clear();
    // The new manager takes the theme's ring colour before any frames are handed out.
    updateWaveRingColour();
    client.addListener (waveManager.get());
    meterClient = &client;

    // Meters beyond the number of buttons still get a visible indicator with no button.
    for (int i = 0; i < group.count; ++i)
    {
        auto indicator = waveManager->createNewIndicator();

        if (i < (int) outputButtons.size())
        {
            auto& button = *outputButtons[(size_t) i];
            button.setIndicator (indicator.get());
        }

        addAndMakeVisible (*indicator);
        waveIndicators.push_back (std::move (indicator));
    }

    resized();
}

void RoomPanel::setupPanelVisiblityChange (bool visible)
{
    if (visible == setupMode)
        return;

    setupMode = visible;

    for (auto& button : outputButtons)
        button->updateSetupPanelVisibility (visible);
}

bool RoomPanel::getSpeakerButtonBoundsAndPosition (int n, juce::Rectangle<int>& bounds, juce::Point<int>& cell)
{
    if (n < 0 || n >= (int) outputButtons.size())
        return false;

    bounds = outputButtons[(size_t) n]->getBounds();
    cell = _btnColumnRowIndex[(size_t) outputButtons[(size_t) n]->getOutputId() - 1];
    return true;
}

void RoomPanel::unmuteAllButtons()
{
    // Only muted outputs are toggled. The announcement is posted even when none was muted.
    for (auto& button : outputButtons)
        if (button->getMutedState())
            button->toggleMutedState();

    AccessibilityModelAnnouncer::post ("All outputs unmuted");
}

void RoomPanel::unsoloAllButtons()
{
    for (auto& button : outputButtons)
        if (button->getSoloedState())
            button->toggleSoloedState();

    AccessibilityModelAnnouncer::post ("All outputs unsoloed");
}

void RoomPanel::updateRoomButtonsSoloState()
{
    const auto anyOf = [this] (auto predicate)
    {
        return std::any_of (outputButtons.begin(), outputButtons.end(),
                            [&] (const auto& button) { return predicate (button->getRoomButtonState()); });
    };
    // These read state codes, so an unselected output that is both muted and soloed counts as
    // muted, not soloed.
    const auto anySoloed = anyOf (RoomOutputButton::isSoloedState);
    const auto anyMuted = anyOf (RoomOutputButton::isMutedState);

    for (auto& button : outputButtons)
    {
        // While any output is soloed, every output that is not soloed is dimmed; with no solo,
        // none is.
        button->setMutedBySolo (anySoloed && !RoomOutputButton::isSoloedState (button->getRoomButtonState()));
    }

    clearSoloButton.setVisible (anySoloed);
    clearMuteButton.setVisible (anyMuted);
    // Clear-button visibility may have changed, and `resized` lays them out.
    resized();
}

void RoomPanel::setUpButtonStyle (juce::TextButton& button, VEX::ButtonStyle style, juce::Colour colour)
{
    button.getProperties().set ("style", (int) style);
    button.setColour (juce::TextButton::buttonOnColourId, colour);
    button.setColour (juce::TextButton::textColourOnId, VEX::white);
}

void RoomPanel::updateButtonsColourScheme()
{
    auto* vexLookAndFeel = dynamic_cast<VexLookAndFeel*> (&getLookAndFeel());
    // A look-and-feel that is not a VexLookAndFeel gets the dark scheme.
    const auto light = vexLookAndFeel != nullptr && vexLookAndFeel->getThemeId() != VEX::ThemeId::dark;

    // In the light theme off is a grey dark enough for the white caption's thin strokes to read,
    // and on is black, 3:1 darker than it, so that on and off read apart without hue.
    setupButton.setColour (juce::TextButton::buttonColourId,
                           light ? juce::Colour (0xff5c5c5b) : juce::Colour (0xff3c3c3b));
    setupButton.setColour (juce::TextButton::buttonOnColourId, light ? juce::Colours::black : VEX::white);
    setupButton.setColour (juce::TextButton::textColourOffId, VEX::white);
    setupButton.setColour (juce::TextButton::textColourOnId, light ? VEX::white : VEX::black);

    const auto buttonColour = light ? juce::Colour (0xffdadada) : juce::Colour (0xff343434);
    const auto textColour = light ? juce::Colour (0xff4d4d4c) : juce::Colours::white;

    for (auto& button : outputButtons)
    {
        button->setColour (juce::TextButton::buttonColourId, buttonColour);
        button->setColour (juce::TextButton::textColourOffId, textColour);
        button->setColour (juce::TextButton::textColourOnId, textColour);
    }

    // The theme's button fill is lost on the room: the clear buttons are ringed in the grey of a
    // speaker's ring, shaded as far as a caption's (a one-pixel ring is smoothed into the colours
    // around it), and their captions and icons read on their fill.
    const auto& theme = getLookAndFeel();
    const auto room = theme.findColour (VEX::panelBackgroundColourId).withAlpha (1.0f);
    const auto fill = theme.findColour (juce::TextButton::buttonColourId).withAlpha (1.0f);
    // Falls back to the caption colour when the theme defines no ring colour.
    const auto ring = theme.isColourSpecified (VEX::roomOutputOffColourId)
                          ? theme.findColour (VEX::roomOutputOffColourId)
                          : theme.findColour (juce::TextButton::textColourOffId);

    for (auto* button : {&clearSoloButton, &clearMuteButton})
    {
        button->setColour (VEX::outlineColourId, ColourContrast::readableOn (ring, room));
        button->setColour (juce::TextButton::textColourOffId,
                           ColourContrast::readableOn (theme.findColour (juce::TextButton::textColourOffId), fill));
    }
}

void RoomPanel::updateWaveRingColour()
{
    // A speaker dimmed by another's solo is a bare ring; its wave runs inside in the ring's grey.
    const auto& theme = getLookAndFeel();

    // Without that theme colour, the manager keeps the ring colour it already has.
    if (waveManager != nullptr && theme.isColourSpecified (VEX::roomOutputOffColourId))
        waveManager->setRingColour (theme.findColour (VEX::roomOutputOffColourId));
}

void RoomPanel::lookAndFeelChanged()
{
    juce::GroupComponent::lookAndFeelChanged();
    updateButtonsColourScheme();
    updateWaveRingColour();
    // The cached background holds theme colours, so it must be redrawn.
    background.invalidate();
}

void RoomPanel::colourChanged()
{
    juce::GroupComponent::colourChanged();
    background.invalidate();
}

juce::Rectangle<int> RoomPanel::getListenerSpotBounds() const
{
    // Before any model, there is no grid and so no spot.
    if (grid.items.isEmpty())
        return {};

    // The last item is the listener's spot added by `createAndBindComponents`.
    return grid.items.getLast().currentBounds.toNearestInt();
}

void RoomPanel::paint (juce::Graphics& g)
{
    // The waves repaint small areas over the buttons 25 times a second: beneath each, the panel's
    // drawing (background, outline, heading, the listener's head) is copied from an image rather
    // than its paths drawn again.
    background.paint (g, getWidth(), getHeight(),
                      [this] (juce::Graphics& imageGraphics) { paintBackground (imageGraphics); });
}

// Draws into the cached image; `background` calls this only when it has been invalidated.
void RoomPanel::paintBackground (juce::Graphics& g)
{
    auto& theme = getLookAndFeel();
    g.fillAll (theme.findColour (VEX::panelBackgroundColourId));
    theme.drawGroupComponentOutline (g, getWidth(), getHeight(), getText(), getTextLabelPosition(), *this);

    // The listener's head is drawn only when there are speakers laid out around it.
    if (outputButtons.empty() || grid.items.isEmpty())
        return;

    if (auto* vexLookAndFeel = dynamic_cast<VexLookAndFeel*> (&theme))
    {
        const auto spot = grid.items.getLast().currentBounds;
        // The head is 0.7 of the spot's width and 1.2 of its height, so it reaches above and below
        // its cell.
        vexLookAndFeel->drawIcon (g, spot.withSizeKeepingCentre (0.7f * spot.getWidth(), 1.2f * spot.getHeight()),
                                  VEX::IconStyle::referenceHead);
    }
}

void RoomPanel::resized()
{
    // The listener's head moves with the grid, whether or not the panel's size changed.
    background.invalidate();

    const auto bounds = getLocalBounds();
    const auto x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();
    // The setup toggle is a fixed 100 by 32, 20 pixels from the right edge and 8 from the top.
    setupButton.setBounds (w - 120, 8, 100, 32);

    // The clear buttons have a row of their own below the grid, kept whether they show or not:
    // no speaker's cell (its caption, its halo) reaches into them, and the speakers stay where
    // they are when a first mute or solo shows them.
    const auto m = horizontalMargin > 0 ? horizontalMargin : juce::jmax ((int) (0.05 * w), 55);
    const auto t = topMargin > 0 ? topMargin : juce::jmax ((int) (0.13 * h), 55);
    const auto b =
        juce::jmax ((int) (0.08 * h), 15, clearRowInset + clearButtonHeight + clearRowGap + captionHeight / 2);
    const juce::Rectangle<int> area (x + m, y + t, juce::jmax (0, w - 2 * m),
                                     juce::jmax (0, juce::jmax (0, h - t) - b));

    // The cells shrink only where the grid is narrower than five nominal cells or lower than its
    // rows; a caption reaches half its strip beyond its row, into the margins.
    const auto nominal = (float) buttonSize;
    // With a 400 by 350 area, seven rows and nominal 60, the ratios are 1.33 and 0.83, so the cell
    // is 50.
    const auto cell = nominal * juce::jmin (1.0f, (float) area.getWidth() / (5.0f * nominal),
                                            (float) area.getHeight() / ((float) juce::jmax (1, rowCount) * nominal));
    grid.autoColumns = juce::Grid::TrackInfo (juce::Grid::Px (cell));
    grid.autoRows = juce::Grid::TrackInfo (juce::Grid::Px (cell));

    for (auto& item : grid.items)
    {
        item.width = cell;
        // Each item is a square cell plus the caption strip below it.
        item.height = cell + (float) captionHeight;
    }

    grid.performLayout (area);

    for (size_t i = 0; i < outputButtons.size(); ++i)
    {
        auto& button = *outputButtons[i];

        // Only an indicator still paired with the button at the same position is placed over it.
        if (i >= waveIndicators.size() || button.getIndicator() != waveIndicators[i].get())
            continue;

        const auto s = (int) (0.3f * cell);
        const auto bb = button.getBounds();
        // The indicator is 0.3 of the cell (15 for a cell of 50), centred across the button and
        // centred vertically in the part above the caption.
        waveIndicators[i]->setBounds (bb.getX() + (bb.getWidth() - s) / 2,
                                      bb.getY() + (juce::jmax (bb.getHeight(), captionHeight) - captionHeight - s) / 2,
                                      s, s);
    }

    layOutClearButtons();
}

void RoomPanel::layOutClearButtons()
{
    const auto soloShown = clearSoloButton.isVisible(), muteShown = clearMuteButton.isVisible();

    if (!soloShown && !muteShown)
        return;

    const auto bounds = getLocalBounds();
    // Both buttons make a 220 row: mute on the left, solo on the right, with 20 between them. A
    // single button is 100 wide and centred.
    const auto rowWidth = soloShown && muteShown ? 220 : 100;
    const auto left = bounds.getX() + (bounds.getWidth() - rowWidth) / 2;
    const auto height = juce::jmin (clearButtonHeight, bounds.getHeight());
    // In a panel too short for the inset, the row is pinned to the top rather than leaving the
    // panel.
    const auto top = juce::jmax (bounds.getY(), bounds.getBottom() - clearRowInset - height);
    clearSoloButton.setBounds (left + rowWidth - 100, top, 100, height);
    clearMuteButton.setBounds (left, top, juce::jmin (soloShown ? rowWidth - 120 : rowWidth, 100), height);
}
