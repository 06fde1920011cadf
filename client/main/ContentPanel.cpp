/*
 * Lays out the main window's working area as a left column (monitoring, profiles, groups) and a
 * right side (master and meter bridge on top, room view and setup panel below), and rebinds every
 * panel when the device changes. The room view and setup panel are not placed directly:
 * updateComponentLayout computes roomTarget and setupTarget, and resized or
 * startPanelLayoutAnimation moves the two panels there, snapping or sliding.
 */
#include "ContentPanel.h"

#include "DeviceCommandSender.h"
#include "lookandfeel/VexPalette.h"
#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"

namespace
{
namespace IDs = shared::IDs;
}

ContentPanel::ContentPanel (shared::NetworkDeviceClient& deviceMirror, corvane::network::NetworkController& controller,
                            shared::MeterClient& client, juce::ValueTree& uiState,
                            ComponentCommandManager* commandManager)
    : meterBridge (client, MeterGroupComponent::STYLE (0))
    , profilesPanel (uiState)
    // The room view shares the UI state with the setup panel, which follows its selection.
    , roomPanel (uiState, true, -1, -1)
    , setupPanel (uiState, commandManager)
    , meterClient (client)
    , networkController (controller)
{
    setName ("ContentPanel");
    setupPanel.setHidden (true);
    profilesPanel.setDeviceClient (&deviceMirror);

    for (auto* panel : std::initializer_list<juce::Component*>{&monitorPanel, &masterPanel, &meterBridge,
                                                               &profilesPanel, &groupsPanel, &roomPanel, &setupPanel})
        addAndMakeVisible (*panel);

    // Sizing runs resized, which computes the first targets and parks the setup panel just off the
    // right edge.
    setSize (initialWidth, initialHeight);
    setupAccessibility();
}

ContentPanel::~ContentPanel() = default;

juce::Colour ContentPanel::getGroupColour (int groupIndex)
{
    return VEX::getSpeakerGroupColour (groupIndex);
}

void ContentPanel::deviceUpdate (const juce::ValueTree& deviceTree,
                                 std::shared_ptr<shared::ValueModelService> serviceToUse)
{
    // A fresh clipboard per device, created before the setup and groups panels receive its
    // pointer, so both copy to and paste from the same store and nothing copied from a previous
    // device survives.
    clipboard = std::make_unique<CopiedState>();
    service = std::move (serviceToUse);

    auto meters = deviceTree.getChildWithName (IDs::Meters);
    meterBridge.setMeterDescriptions (meters);

    auto state = deviceTree.getChildWithName (IDs::State);
    monitorPanel.deviceUpdated (state.getChildWithName (IDs::Routers), service);

    auto outputs = state.getChildWithName (IDs::Outputs);
    setupPanel.setModel (state, service, clipboard.get());

    // Output ids are 1-based here while the meter bridge takes a 0-based index: output 1 selects
    // meter 0.
    roomPanel.onOutputSelected = [this] (int outputId, int groupIndex)
    { meterBridge.setSelectedOutput (outputId - 1, getGroupColour (groupIndex)); };

    roomPanel.setModel (outputs, service);

    const auto roomCorrection = state.getChildWithName (IDs::RoomCorrection);
    groupsPanel.setModel (roomCorrection, outputs, service, clipboard.get());
    masterPanel.setModel (outputs, roomCorrection.getChildWithName (IDs::MasterInput), service);

    // Node uid 0 is a real id (a machine without a MAC address announces it): only a device
    // without a service node, or a node without a uid, has no node to send to.
    const auto node = shared::ValueTreeHelpers::getParentOfType (deviceTree, IDs::Node);
    const auto nodeUid =
        node.hasProperty (IDs::uid) ? std::optional<juce::int64> ((juce::int64) node[IDs::uid]) : std::nullopt;
    const auto deviceKey = node.isValid() ? (int) deviceTree[IDs::key] : 0;

    profilesPanel.setModel (state.getChildWithName (IDs::Profiles), deviceTree.getChildWithName (IDs::CMDs), service,
                            DeviceCommandSender (networkController, nodeUid, deviceKey));

    meterBridge.setRendererFormat (state.getChildWithName (IDs::Renderers), service);

    shared::MeterGroupDescription description ({}, 0, {}, -1);
    long long uid = 0;
    int key = 0;

    // The room view gets meters only when listener parameters could be built from the meter
    // descriptions; otherwise setMeters is not called.
    if (MeterBridge::createMeterClientListenerParams (meters, description, uid, key, 1))
        roomPanel.setMeters (meters, description, uid, key, meterClient);
}

void ContentPanel::setLayout (const PanelLayout& newLayout)
{
    if (newLayout != layout)
    {
        layout = newLayout;
        roomPanel.setupPanelVisiblityChange (layout.isSetupShown());
        startPanelLayoutAnimation();
    }

    setupAccessibility();
}

void ContentPanel::setupAccessibility()
{
    // Focus order: monitor 1, master 2, meter bridge 3, profiles 4, room 5, then setup 6 only when
    // shown, so the groups panel is 7 with setup shown and 6 without.
    int order = 1;

    for (auto* panel :
         std::initializer_list<juce::Component*>{&monitorPanel, &masterPanel, &meterBridge, &profilesPanel, &roomPanel})
        panel->setExplicitFocusOrder (order++);

    if (layout.isSetupShown())
        setupPanel.setExplicitFocusOrder (order++);

    groupsPanel.setExplicitFocusOrder (order);
}

bool ContentPanel::isAnimating() const
{
    return animator.isAnimating (const_cast<RoomPanel*> (&roomPanel)) ||
           animator.isAnimating (const_cast<SetupPanel*> (&setupPanel));
}

void ContentPanel::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::ResizableWindow::backgroundColourId));
}

void ContentPanel::updateComponentLayout()
{
    const auto bounds = getLocalBounds();
    const int x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();

    // Worked at the initial 1260 by 840: 1260 / 5.8 is about 217, clamped up to 222, so the left
    // column is 222 wide; topHeight is min(275, 840, 248) = 248.
    const int leftWidth = juce::jmin (w, (int) juce::jlimit (222.0f, 263.0f, (float) w / 5.8f));
    const int topHeight = juce::jmin (275, h, proportionOfHeight (0.295f));

    monitorPanel.setBounds (x, y, leftWidth, topHeight);

    const int rest = h - topHeight;
    // Below 430 pixels of rest the groups panel takes what exceeds 245 (rest 400 gives groups
    // 155); otherwise it is 185, as at 840 high, where rest is 592 and profiles gets 407.
    const int groupsHeight = juce::jmin (rest, rest < 430 ? rest - 245 : 185);
    groupsPanel.setBounds (x, y + h - groupsHeight, leftWidth, groupsHeight);
    profilesPanel.setBounds (x, y + topHeight, leftWidth, rest - groupsHeight);

    const int rightX = x + leftWidth, rightWidth = w - leftWidth;
    // Master is at least 416 wide, else 40% of the right side: at 1260 the right side is 1038, 40%
    // is 415, so master is 416 and the meter bridge 622.
    const int masterWidth = juce::jmin (rightWidth, juce::jmax (416, (int) ((float) rightWidth * 0.4f)));
    masterPanel.setBounds (rightX, y, masterWidth, topHeight);
    meterBridge.setBounds (rightX + masterWidth, y, rightWidth - masterWidth, topHeight);

    if (layout.isSetupShown())
    {
        // Uses the master panel's width just set above, so the room view lines up under master;
        // this must stay after masterPanel.setBounds.
        const int roomWidth = juce::jmin (rightWidth, masterPanel.getWidth());
        roomTarget = {rightX, y + topHeight, roomWidth, rest};
        setupTarget = {rightX + roomWidth, y + topHeight, rightWidth - roomWidth, rest};
    }
    else
    {
        roomTarget = {rightX, y + topHeight, rightWidth, rest};
        setupTarget = roomTarget.withX (x + w);
    }
}

juce::Rectangle<int> ContentPanel::hiddenSetupBounds() const
{
    // Keeps the target's width and height and moves only x to the right edge, so the panel slides
    // out without resizing.
    return setupTarget.withX (getWidth());
}

void ContentPanel::resized()
{
    updateComponentLayout();

    // While the room view slides, bounds set here would be overwritten by the running animation,
    // so the slide restarts toward the new targets instead.
    if (animator.isAnimating (&roomPanel))
    {
        startPanelLayoutAnimation();
        return;
    }

    roomPanel.setBounds (roomTarget);
    setupPanel.setBounds (layout.isSetupShown() ? setupTarget : hiddenSetupBounds());
}

void ContentPanel::startPanelLayoutAnimation()
{
    // False leaves each panel where it currently is, so a reversed slide starts from its mid-way
    // position rather than jumping.
    animator.cancelAllAnimations (false);
    updateComponentLayout();
    animator.animateComponent (&roomPanel, roomTarget, 1.0f, animationMs, false, 0.0, 0.0);
    animator.animateComponent (&setupPanel, layout.isSetupShown() ? setupTarget : hiddenSetupBounds(), 1.0f,
                               animationMs, false, 0.0, 0.0);
    setupPanel.setHidden (!layout.isSetupShown());
}
