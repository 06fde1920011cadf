/*
 * Builds the bridge's single meter group from the kept Meters tree and the PRE or POST selection,
 * and shows the renderer's monitoring format read from the kept Renderers tree. Clicking a
 * selector and setting new descriptions both lead to rebuildMeterComponents. It takes the old
 * group off the meter client and drops it before it builds and registers a new one, so the client
 * is not left holding a destroyed listener. The bridge listens to the Renderers tree, so the
 * format label is rebuilt or hidden as the format param is added or removed. The selected output
 * and its colour are kept, so each new group and each theme change gets them again.
 */
#include "MeterBridge.h"

#include "app/VexClientApplication.h"
#include "lookandfeel/BinaryData.h"
#include "lookandfeel/ColourContrast.h"
#include "lookandfeel/VexPalette.h"
#include "lookandfeel/VexStyles.h"
#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"
#include "windows/WindowIDs.h"

namespace
{
const juce::Colour greyText (0xff757575);

// Gives PRE and POST the main window's pill look. Both share radio group 1, so turning one on
// turns the other off. In the metering window, lookAndFeelChanged later replaces these colours
// with the theme's.
void setUpSelectorButton (AccessibleTextButton& button, const juce::String& text)
{
    button.setButtonText (text);
    button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff262626));
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xfff2f2f2));
    button.setColour (juce::TextButton::textColourOffId, juce::Colour (0xfff2f2f2));
    button.setColour (juce::TextButton::textColourOnId, juce::Colour (0xff0c0c0c));
    button.getProperties().set ("style", (int) VEX::ButtonStyle::pill);
    button.setRadioGroupId (1);
}

/** Asks the running client's window manager for the metering window; nothing without one. */
void showMeteringWindow()
{
    if (auto* application = VexClientApplication::getInstance())
        if (auto* windowManager = application->getWindowManager())
            windowManager->showWindow (Window::IDs::MeteringWindow);
}
} // namespace

// The icon of the metering-window button comes from the embedded SVG, and the button is only added
// in the main-window style. No group is built here: one appears only after setMeterDescriptions
// supplies a Meters tree.
MeterBridge::MeterBridge (shared::MeterClient& client, MeterGroupComponent::STYLE bridgeStyle)
    : juce::Component ("MeterBridge")
    , meteringWindowButton (
          "ExtendedButton", juce::DrawableButton::ImageFitted,
          juce::String::fromUTF8 (BinaryData::AdvancedMeterIcon_svg, BinaryData::AdvancedMeterIcon_svgSize),
          juce::Colour (0xffffffff), {})
    , meterClient (client)
    , style (bridgeStyle)
{
    layout.flexDirection = juce::FlexBox::Direction::row;
    layout.flexWrap = juce::FlexBox::Wrap::noWrap;
    layout.alignContent = juce::FlexBox::AlignContent::center;
    layout.alignItems = juce::FlexBox::AlignItems::stretch;
    layout.justifyContent = juce::FlexBox::JustifyContent::center;

    setUpSelectorButton (preButton, "PRE");
    setUpSelectorButton (postButton, "POST");
    // PRE starts on to match the initial selection of 0.
    preButton.setToggleState (true, juce::dontSendNotification);
    // Index 0 is PRE and 1 is POST; select passes it on as the child index into the Meters tree.
    preButton.onClick = [this] { select (0); };
    postButton.onClick = [this] { select (1); };
    addAndMakeVisible (preButton);
    addAndMakeVisible (postButton);

    setTitle ("Metering");
    setFocusContainerType (juce::Component::FocusContainerType::focusContainer);

    meteringWindowButton.setTitle ("Open Metering Window");
    // The button's lambda reads onOpenMeteringWindow at click time, so a handler assigned later
    // replaces this default, and an empty one makes the click do nothing.
    onOpenMeteringWindow = showMeteringWindow;
    meteringWindowButton.onClick = [this]
    {
        if (onOpenMeteringWindow)
            onOpenMeteringWindow();
    };

    if (style == MeterGroupComponent::MAIN_WINDOW)
        addAndMakeVisible (meteringWindowButton);

    statusLabel.setFont (juce::Font (13.0f).withExtraKerningFactor (0.09f));
    statusLabel.setJustificationType (juce::Justification::centredBottom);
    // Added hidden: showRendererFormat shows it only while a format param exists.
    addChildComponent (statusLabel);
    // Applies the theme colours to the status text, the selectors and the selected output right
    // away, rather than waiting for a theme change.
    lookAndFeelChanged();
}

MeterBridge::~MeterBridge()
{
    // The bridge stops listening to the Renderers tree first, so no tree change reaches a bridge
    // that is being destroyed. Then the groups come off the meter client.
    renderers.removeListener (this);
    removeGroups();
}

void MeterBridge::removeGroups()
{
    // Each group is unregistered before it is destroyed. The layout items, which refer to the
    // groups, are cleared before the groups themselves.
    for (auto& group : groups)
        meterClient.removeListener (group.get());

    layout.items.clear();
    groups.clear();
}

// Keeps the selection and rebuilds the group. The toggle is set without notification, so onClick
// does not run again; the radio group turns the other button off.
void MeterBridge::select (int newSelection)
{
    selection = newSelection;
    rebuildMeterComponents();
    (newSelection == 0 ? preButton : postButton).setToggleState (true, juce::dontSendNotification);
}

void MeterBridge::setMeterDescriptions (juce::ValueTree& newMeters)
{
    // ValueTree assignment shares the underlying tree, so later rebuilds from select see its
    // current children.
    meters = newMeters;
    rebuildMeterComponents();
}

void MeterBridge::rebuildMeterComponents()
{
    removeGroups();

    // These start as placeholders. They are only used when createMeterClientListenerParams returns
    // true, and a true result means all three were written.
    shared::MeterGroupDescription description ({}, 0, {}, -1);
    long long nodeUid = 0;
    int deviceKey = 0;

    if (createMeterClientListenerParams (meters, description, nodeUid, deviceKey, selection))
    {
        auto group = std::make_unique<MeterGroupComponent> (description, nodeUid, deviceKey, style);
        addAndMakeVisible (*group);
        // Each group takes all the flex space left of the selector column, with a minimum of 100
        // by 100 pixels.
        layout.items.add (juce::FlexItem (*group).withMinHeight (100.0f).withMinWidth (100.0f).withFlex (1.0f));
        meterClient.addListener (group.get());
        // A new group starts with no highlight, so the kept selected output is applied again.
        group->setSelectedOutput (selectedOutput, selectedColour);
        groups.push_back (std::move (group));
    }
    else
    {
        // With no Meters tree yet, a tree without a Node or Device above it, or no child at the
        // selected index, the bridge shows no group and only logs this line.
        juce::Logger::outputDebugString (groupFailureLine);
    }

    // Lays out again, because the layout items changed even though the bounds did not.
    resized();
}

void MeterBridge::setRendererFormat (juce::ValueTree newRenderers, std::shared_ptr<shared::ValueModelService> service)
{
    // The bridge only re-subscribes when the handle refers to a different tree. The service is
    // replaced and the format shown again on every call, so passing the same tree still rebuilds
    // the label.
    if (newRenderers != renderers)
    {
        renderers.removeListener (this);
        renderers = newRenderers;
        renderers.addListener (this);
    }

    formatService = std::move (service);
    showRendererFormat();
}

void MeterBridge::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    followFormatChange (parent, child);
}

void MeterBridge::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    followFormatChange (parent, child);
}

// Only direct children of the kept Renderers tree count. A param with another name, or a change
// deeper in the tree, is ignored.
void MeterBridge::followFormatChange (const juce::ValueTree& parent, const juce::ValueTree& child)
{
    // The service adds the format when a renderer connects and replaces it with its list.
    if (parent == renderers && child.hasType (shared::IDs::param) &&
        child.getProperty (shared::IDs::name).toString() == shared::IDs::monitoringFormat)
        showRendererFormat();
}

void MeterBridge::showRendererFormat()
{
    const auto format = shared::ValueTreeHelpers::getChildOfTypeAndProperty (
        renderers, shared::IDs::param, shared::IDs::name, shared::IDs::monitoringFormat);

    // With no format param, the old label is hidden rather than destroyed, and the status label is
    // hidden with it.
    if (!format.isValid())
    {
        if (formatLabel != nullptr)
            formatLabel->setVisible (false);

        statusLabel.setVisible (false);
        return;
    }

    // Each call builds a new label. The old one is deleted when its unique_ptr is reassigned, and
    // a deleted JUCE component leaves its parent.
    formatLabel = std::make_unique<ParameterLabel> (format, formatService, true);
    formatLabel->setEditable (false, false, false);
    formatLabel->setJustificationType (juce::Justification::centredTop);
    // Shaded like the status text; lookAndFeelChanged shades it again on theme changes.
    formatLabel->setColour (juce::Label::textColourId, getGreyText());
    formatLabel->setFont (
        formatLabel->getFont().withTypefaceStyle ("SemiBold").withHeight (20.0f).withExtraKerningFactor (0.15f));
    addAndMakeVisible (*formatLabel);
    statusLabel.setVisible (true);
    resized();
}

void MeterBridge::setSelectedOutput (int position, juce::Colour colour)
{
    // Kept so that new groups and theme changes can apply the selection again.
    selectedOutput = position;
    selectedColour = colour;

    for (auto& group : groups)
        group->setSelectedOutput (position, colour);
}

int MeterBridge::getNumMeters() const
{
    // The bridge builds at most one group, so only the front group is counted.
    return groups.empty() ? 0 : groups.front()->getNumMeters();
}

MeterGroupComponent* MeterBridge::getGroup() const
{
    return groups.empty() ? nullptr : groups.front().get();
}

bool MeterBridge::createMeterClientListenerParams (juce::ValueTree meters, shared::MeterGroupDescription& description,
                                                   long long& nodeUid, int& deviceKey, int index)
{
    namespace IDs = shared::IDs;
    const auto node = shared::ValueTreeHelpers::getParentOfType (meters, IDs::Node);

    if (!node.isValid())
        return false;

    const auto device = shared::ValueTreeHelpers::getParentOfType (meters, IDs::Device);

    if (!device.isValid() || !node.hasProperty (IDs::uid))
        return false;

    // From here on, a false result leaves nodeUid already written.
    nodeUid = (juce::int64) node[IDs::uid];

    if (!device.hasProperty (IDs::key))
        return false;

    deviceKey = (int) device[IDs::key];
    // index is the PRE/POST selection. An index past the tree's children gives an invalid tree,
    // and the function returns false.
    const auto group = meters.getChild (index);

    if (!group.isValid())
        return false;

    description = shared::MeterGroupDescription::fromValueTree (group);
    return true;
}

juce::Colour MeterBridge::getBackground() const
{
    // The main window's bridge and the metering window's panel use different theme colours. Both
    // the paint fill and the shading of the grey texts read this value.
    return findColour (style == MeterGroupComponent::MAIN_WINDOW ? VEX::meterBackgroundColourId
                                                                 : VEX::meterPanelBackgroundColourId);
}

juce::Colour MeterBridge::getGreyText() const
{
    // The grey of the status and format texts, shaded until it reads on the bridge's background.
    return ColourContrast::readableOn (greyText, getBackground());
}

void MeterBridge::lookAndFeelChanged()
{
    // The selected output's level colour is shaded against the new theme's track.
    setSelectedOutput (selectedOutput, selectedColour);
    statusLabel.setColour (juce::Label::textColourId, getGreyText());

    // The metering window's panel follows the theme, so its PRE and POST selectors take the
    // theme's selector colours (those of the speaker group buttons): the main window's dark pills
    // made the unselected one look selected on the light panel.
    if (style == MeterGroupComponent::METERING_WINDOW)
    {
        for (auto* button : {&preButton, &postButton})
        {
            button->setColour (juce::TextButton::buttonColourId, findColour (VEX::groupButtonColourId));
            button->setColour (juce::TextButton::buttonOnColourId, findColour (VEX::groupButtonOnColourId));
            button->setColour (juce::TextButton::textColourOffId, findColour (juce::TextButton::textColourOffId));
            button->setColour (juce::TextButton::textColourOnId, findColour (VEX::groupButtonTextOnColourId));
        }
    }

    // The format label only exists after a format has been shown once.
    if (formatLabel != nullptr)
        formatLabel->setColour (juce::Label::textColourId, getGreyText());
}

void MeterBridge::paint (juce::Graphics& g)
{
    g.fillAll (getBackground());
}

void MeterBridge::resized()
{
    const auto bounds = getLocalBounds();
    const auto width = bounds.getWidth(), height = bounds.getHeight();
    // The selectors sit in a right-hand column at most 100 pixels wide, with 13 pixels less for
    // the buttons. For example, at a width of 400 the column starts at x 300 and the buttons are
    // 87 wide.
    const auto columnWidth = juce::jmin (100, width);
    const auto columnX = bounds.getX() + width - columnWidth;
    const auto buttonWidth = columnWidth - juce::jmin (13, width);

    if (style == MeterGroupComponent::METERING_WINDOW)
    {
        // PRE and POST are 28 high and their tops are 41 apart, so they form a 69-pixel block
        // centred vertically.
        const auto top = bounds.getY() + (height - 69) / 2;
        preButton.setBounds (columnX, top, buttonWidth, 28);
        postButton.setBounds (columnX, top + 41, buttonWidth, 28);
    }
    else
    {
        auto column = juce::Rectangle<int> (columnX, bounds.getY(), buttonWidth, height);
        column.removeFromTop (18);
        const auto iconWidth = juce::jmin (28, buttonWidth);
        meteringWindowButton.setBounds (column.removeFromTop (25).removeFromRight (iconWidth));
        // The gap shrinks by one pixel for each pixel of height below 275; at a height of 240 it
        // is 54 - 35 = 19. When it would fall under 6, it is set to 5. At a height of 275, PRE
        // spans y 97 to 125 and POST spans y 138 to 166.
        const auto gap = 54 - juce::jmax (0, 275 - height);
        column.removeFromTop (gap < 6 ? 5 : gap);
        preButton.setBounds (column.removeFromTop (28));
        column.removeFromTop (13);
        postButton.setBounds (column.removeFromTop (28));

        if (formatLabel != nullptr)
        {
            // The format label sits 20 pixels above the bottom and the status label directly above
            // it, each 27 pixels high.
            auto fromBottom = juce::Rectangle<int> (columnX, bounds.getY(), buttonWidth, height);
            fromBottom.removeFromBottom (20);
            formatLabel->setBounds (fromBottom.removeFromBottom (27));
            statusLabel.setBounds (fromBottom.removeFromBottom (27));
        }
    }

    // The group gets the width left of the column, with an 8-pixel margin on each side; jmax keeps
    // that width at zero or more on narrow bridges.
    layout.performLayout (juce::Rectangle<int> (bounds.getX() + 8, bounds.getY(),
                                                juce::jmax (0, width - columnWidth - 16), juce::jmax (0, height)));
}
