/*
 * Owns the settings pages and rebuilds them for each device. setModel removes the tabs, deletes
 * the old pages, then makes a page for each part the State tree holds and adds it as a tab that
 * the panel still owns. deviceUpdated and setMeters reach only pages that exist at that moment,
 * and do nothing otherwise.
 */
#include "SystemPanel.h"

#include "model/IDs.h"

SystemPanel::SystemPanel()
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtLeft)
{
    // The bar starts at its widest; resized narrows it to the panel's width.
    setTabBarDepth (maximumTabBarDepth);
    setOutline (0);
}

SystemPanel::~SystemPanel()
{
    // Tabs go before the pages, because the tab bar only points to pages it does not own.
    clearTabs();
    deletePages();
}

void SystemPanel::deletePages()
{
    remotesTab.reset();
    talkbackTab.reset();
    aesRoutingTab.reset();
    rendererTab.reset();
    generalTab.reset();
}

void SystemPanel::setModel (const juce::ValueTree& state, std::shared_ptr<shared::ValueModelService> service)
{
    namespace IDs = shared::IDs;

    // Pages of the previous device go too, so that no call reaches a page that is not shown.
    clearTabs();
    deletePages();

    const auto system = state.getChildWithName (IDs::System);
    const auto roomCorrection = state.getChildWithName (IDs::RoomCorrection);
    const auto outputs = state.getChildWithName (IDs::Outputs);
    const auto routers = state.getChildWithName (IDs::Routers);

    // With an invalid state every lookup above gives an invalid tree, and the general page is
    // still made from those trees.
    generalTab = std::make_unique<GeneralTabComponent>();
    generalTab->setModel (outputs, routers, system, roomCorrection, service);
    addPage ("GENERAL", *generalTab);

    if (state.getChildWithName (IDs::Renderers).isValid())
    {
        rendererTab = std::make_unique<RendererTabComponent>();
        rendererTab->setModel (state, service);
        addPage ("RENDERER", *rendererTab);
    }

    // The AES page exists only when routers has a child whose name is aesRouterName.
    if (const auto aesRouter = routers.getChildWithProperty (IDs::name, AesRoutingTabComponent::aesRouterName);
        aesRouter.isValid())
    {
        aesRoutingTab = std::make_unique<AesRoutingTabComponent>();
        aesRoutingTab->setModel (outputs, aesRouter, service);
        addPage ("AES ROUTING", *aesRoutingTab);
    }

    remotesTab = std::make_unique<RemotesTabComponent>();
    addPage ("REMOTES", *remotesTab);

    // Opens on "GENERAL", always the first page added.
    setCurrentTabIndex (0);
}

void SystemPanel::addPage (const juce::String& name, juce::Component& page)
{
    // false keeps ownership of the page with this panel; each tab takes the window's background
    // colour.
    addTab (name, findColour (juce::ResizableWindow::backgroundColourId), &page, false);
}

void SystemPanel::deviceUpdated (const juce::ValueTree& state, std::shared_ptr<shared::ValueModelService> service)
{
    // Without a renderer page the call does nothing and the service is dropped.
    if (rendererTab != nullptr)
        rendererTab->deviceUpdated (state, std::move (service));
}

void SystemPanel::setMeters (juce::ValueTree& meters, shared::MeterGroupDescription& group, long long& nodeUid,
                             int& deviceKey, shared::MeterClient& meterClient)
{
    // Meters reach the room panel only when the AES page and its room panel both exist.
    if (aesRoutingTab != nullptr)
        if (auto* room = aesRoutingTab->getRoomPanel())
            room->setMeters (meters, group, nodeUid, deviceKey, meterClient);
}

void SystemPanel::resized()
{
    // Before the panel has a width, the bar keeps the depth it was given.
    if (getWidth() > 0)
        setTabBarDepth (juce::jmin (maximumTabBarDepth, (int) ((float) getWidth() / 4.5f)));

    juce::TabbedComponent::resized();
}
