/*
 * Lays out the control bar and the content panel, and creates, slides and destroys the system
 * panel as SPEAKERS, SETUP and SYSTEM are clicked; systemPanelState decides both where the panel
 * is placed and where it slides to. deviceUpdate keeps the device tree and service for the system
 * panel and for file drops, and passes them on. When the device leaves, it closes SETUP and SYSTEM
 * through their own click handlers. A single dropped .kvt file starts the application's import
 * workflow.
 */
#include "MainComponent.h"

#include "accessibility/AccessibilityModelAnnouncer.h"
#include "app/VexClientApplication.h"
#include "model/IDs.h"

namespace
{
namespace IDs = shared::IDs;
}

MainComponent::MainComponent (shared::NetworkDeviceClient& deviceMirror,
                              corvane::network::NetworkController& controller, shared::MeterClient& client,
                              juce::ValueTree& uiState, ComponentCommandManager* commandManager)
    : juce::Component ("MainComponent")
    , contentPanel (deviceMirror, controller, client, uiState, commandManager)
    , meterClient (client)
    , setupButton (contentPanel.getRoomPanel().setupButton)
    , networkController (controller)
    , autoConnect (&controller.getNodeManager())
{
    // The announcer is one shared instance laid over the whole component; the destructor only
    // removes it as a child.
    addAndMakeVisible (AccessibilityModelAnnouncer::getInstance());

    controlBar.getSpeakersButton().onClick = [this] { speakersClicked(); };
    setupButton.onClick = [this] { setupClicked(); };
    controlBar.getSystemButton().onClick = [this] { systemClicked(); };

    addAndMakeVisible (controlBar);
    addAndMakeVisible (contentPanel);
    animator.addChangeListener (this);
}

MainComponent::~MainComponent()
{
    animator.removeChangeListener (this);
    animator.cancelAllAnimations (false);
    removeChildComponent (&AccessibilityModelAnnouncer::getInstance());
}

void MainComponent::setLightDarkModeToggler (std::function<void()> toggler)
{
    controlBar.getThemeButton().onClick = std::move (toggler);
}

void MainComponent::resized()
{
    auto bounds = getLocalBounds();
    AccessibilityModelAnnouncer::getInstance().setBounds (bounds);

    // The bar is at most 100 pixels, at most a tenth of the height and never taller than the
    // height: a 600-pixel-high component gets a 60-pixel bar.
    controlBar.setBounds (
        bounds.removeFromTop (juce::jmin (maxControlBarHeight, getHeight() / 10, bounds.getHeight())));
    contentPanel.setBounds (bounds);

    if (systemPanel != nullptr)
        systemPanel->setBounds (systemPanelBounds());
}

juce::Rectangle<int> MainComponent::systemPanelBounds() const
{
    const auto area = contentPanel.getBounds();
    // When shown, the panel covers the content panel exactly; when hidden, its x becomes this
    // component's x plus the content width, which puts it to the right of the content.
    return systemPanelState == shown ? area : area.withX (getX() + area.getWidth());
}

void MainComponent::startAnimations()
{
    animator.cancelAllAnimations (false);
    // The slide target is everything below the control bar; when hidden, x is moved to the
    // component's width so that the panel ends past the right edge.
    auto target = getLocalBounds().withTrimmedTop (juce::jmax (0, controlBar.getHeight()));

    if (systemPanelState == hidden)
        target.setX (getWidth());

    if (systemPanel != nullptr)
    {
        // A proxy image moves, so the panel may be deleted while it slides out.
        animator.animateComponent (systemPanel.get(), target, 1.0f, slideMs, true, 0.0, 0.0);
    }
}

void MainComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The animator shows the panel again where its slide ends, also off the right edge.
    if (systemPanel != nullptr && systemPanelState == hidden && !animator.isAnimating (systemPanel.get()))
        systemPanel->setVisible (false);
}

void MainComponent::speakersClicked()
{
    controlBar.getSpeakersButton().setToggleState (true, juce::dontSendNotification);
    systemPanelState = hidden;
    contentPanel.setAccessible (true);
    startAnimations();
}

void MainComponent::setupClicked()
{
    // A click on a toggled SETUP turns it off; otherwise SETUP turns on only when a device is
    // present.
    const bool showSetup = setupButton.getToggleState() ? false : devicePresent;
    setupButton.setToggleState (showSetup, juce::dontSendNotification);
    contentPanel.setLayout (
        {showSetup ? ContentPanel::PanelLayout::setupShown : ContentPanel::PanelLayout::setupHidden});
    systemPanelState = hidden;
    contentPanel.setAccessible (true);
    startAnimations();
}

void MainComponent::systemClicked()
{
    auto& system = controlBar.getSystemButton();
    auto& speakers = controlBar.getSpeakersButton();
    bool show = false;

    // If SYSTEM is on, a click turns it off and SPEAKERS on. If it is off, SYSTEM turns on only
    // with a device present; otherwise SPEAKERS is toggled on instead.
    if (system.getToggleState())
    {
        system.setToggleState (false, juce::dontSendNotification);
        speakers.setToggleState (true, juce::dontSendNotification);
    }
    else
    {
        system.setToggleState (devicePresent, juce::dontSendNotification);

        if (devicePresent)
        {
            // The panel is made on first open. addChildComponent adds it invisible, and resized
            // places it while the state is still hidden, so it starts off the right edge before
            // sliding in.
            if (systemPanel == nullptr)
            {
                systemPanel = std::make_unique<SystemPanel>();
                addChildComponent (*systemPanel);
                resized();
                updateSystemPanelModel();
            }

            systemPanel->setVisible (true);
            show = true;
        }
        else
        {
            speakers.setToggleState (true, juce::dontSendNotification);
        }
    }

    systemPanelState = show ? shown : hidden;
    startAnimations();
    contentPanel.setAccessible (!show);

    // A close through SYSTEM destroys the panel right after its slide starts, so a later open
    // builds a new one.
    if (systemPanelState == hidden)
        systemPanel.reset();
}

void MainComponent::deviceUpdate (const juce::ValueTree& tree, std::shared_ptr<shared::ValueModelService> serviceToUse)
{
    JUCE_ASSERT_MESSAGE_THREAD

    service = std::move (serviceToUse);
    devicePresent = tree.hasType (IDs::Device);

    if (devicePresent)
    {
        deviceTree = tree;
        AccessibilityModelAnnouncer::deviceUpdate (deviceTree, service);
        contentPanel.deviceUpdate (deviceTree, service);
        controlBar.setModel (deviceTree.getChildWithName (IDs::State), service);
    }
    else
    {
        deviceTree = {};
        service.reset();
        // The announcer forgets the device, so that it is announced again when it returns.
        AccessibilityModelAnnouncer::deviceUpdate ({}, {});
        contentPanel.deviceUpdate ({}, {});

        // Because devicePresent is now false, these click handlers can only turn SETUP and SYSTEM
        // off.
        if (setupButton.getToggleState())
            setupClicked();

        if (controlBar.getSystemButton().getToggleState())
            systemClicked();
    }

    // This runs in both cases, so a system panel that still exists gets the new State, or an empty
    // tree after the device has left.
    updateSystemPanelModel();
}

void MainComponent::updateSystemPanelModel()
{
    if (systemPanel == nullptr)
        return;

    systemPanel->setModel (deviceTree.getChildWithName (IDs::State), service);

    if (!devicePresent)
        return;

    auto meters = deviceTree.getChildWithName (IDs::Meters);
    // These start empty and are filled by createMeterClientListenerParams; the meters are set only
    // when it returns true.
    shared::MeterGroupDescription description ({}, 0, {}, -1);
    long long uid = 0;
    int key = 0;

    if (MeterBridge::createMeterClientListenerParams (meters, description, uid, key, 1))
        systemPanel->setMeters (meters, description, uid, key, meterClient);
}

bool MainComponent::isInterestedInFileDrag (const juce::StringArray& files)
{
    // Accepts exactly one non-empty path with the extension .kvt in any letter case: "A.KVT"
    // qualifies, but two files never do.
    return files.size() == 1 && files[0].isNotEmpty() &&
           juce::File::createFileWithoutCheckingPath (files[0]).getFileExtension().equalsIgnoreCase (".kvt");
}

void MainComponent::fileDragEnter (const juce::StringArray& files, int, int)
{
    if (isInterestedInFileDrag (files))
        setMouseCursor (juce::MouseCursor::CopyingCursor);
}

void MainComponent::fileDragExit (const juce::StringArray&)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
}

void MainComponent::filesDropped (const juce::StringArray& files, int, int)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);

    if (!isInterestedInFileDrag (files))
        return;

    // Without an application instance the drop is ignored; the device tree and service passed on
    // are empty when no device is present.
    if (auto* application = VexClientApplication::getInstance())
        application->getImportDialogueManager().launchImportWorkflow (
            application->getWindowManager(), deviceTree, service, juce::File::createFileWithoutCheckingPath (files[0]));
}
