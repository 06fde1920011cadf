/*
 * Builds the remotes page, lays out its title and the two lists side by side with a painted
 * divider between them, and keeps the lists in step with the state file. The constructor polls
 * once, so the lists are filled before the timer first fires; after that pollTimer calls poll
 * while the page shows. lastClientsState holds the last tree applied, so a poll rebuilds the rows
 * only when the tree it reads differs.
 */
#include "RemotesTabComponent.h"

#include "SettingsPageStyle.h"
#include "model/IDs.h"
#include "state/ConnectionRequestsManager.h"

RemotesTabComponent::RemotesTabComponent()
    : lastClientsState (shared::IDs::RemoteClients)
{
    setTitle ("Remotes");
    setFocusContainerType (FocusContainerType::focusContainer);
    setWantsKeyboardFocus (true);
    SettingsPageStyle::makeTitle (remotesTitle);

    addAndMakeVisible (remotesTitle);
    addAndMakeVisible (approvedList);
    addAndMakeVisible (blockedList);
    poll();
}

RemotesTabComponent::~RemotesTabComponent() = default;

void RemotesTabComponent::poll()
{
    const auto clients = shared::ConnectionRequestsManager::fetchClientsState (lockWaitMs);

    // A read that did not get the lock within lockWaitMs and an unchanged tree both leave the
    // lists and lastClientsState as they are.
    if (!clients.has_value() || clients->isEquivalentTo (lastClientsState))
        return;

    approvedList.update (*clients);
    blockedList.update (*clients);
    // Copied into the kept tree rather than assigned, so lastClientsState keeps its own data
    // instead of sharing the tree just read.
    lastClientsState.copyPropertiesAndChildrenFrom (*clients, nullptr);
}

void RemotesTabComponent::paint (juce::Graphics& g)
{
    g.fillAll (SettingsPageStyle::getPageBackground (*this));
    g.setColour (findColour (juce::ResizableWindow::backgroundColourId));
    // The divider is 2 pixels wide and centred on the middle of listsArea.
    const auto x = listsArea.getX() + (int) (listsArea.getWidth() * 0.5);
    g.fillRect ((float) x - 1.0f, (float) listsArea.getY(), 2.0f, (float) listsArea.getHeight());
}

void RemotesTabComponent::resized()
{
    const auto width = juce::jmax (0, getWidth() - 100), height = juce::jmax (0, getHeight() - 100);
    const auto titleHeight = juce::jmin (100, height);
    remotesTitle.setBounds (50, 50, width, titleHeight);

    // Example: height 600 gives a title of 100, a gap of 50, and listsArea from y 200 and 400
    // tall.
    const auto gap = (int) ((height - titleHeight) * 0.1);
    listsArea = {50, 50 + titleHeight + gap, width, juce::jmax (0, height - titleHeight - 2 * gap)};

    // Example: width 800 gives half 400, an approved list 300 wide at x 50, and a blocked list
    // from x 550 to listsArea's right edge at 850.
    const auto half = juce::jmin (width, (int) (width * 0.5));
    approvedList.setBounds (listsArea.withWidth (half - juce::jmin (half, 100)));
    const auto blockedX = 50 + half + juce::jmin (width - half, 100);
    blockedList.setBounds (listsArea.withLeft (blockedX));
}

void RemotesTabComponent::lookAndFeelChanged()
{
    SettingsPageStyle::refreshColours (*this);
}
