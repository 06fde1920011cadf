#pragma once

#include "AesRoutingTabComponent.h"
#include "GeneralTabComponent.h"
#include "RemotesTabComponent.h"
#include "RendererTabComponent.h"
#include "TalkbackTabComponent.h"
#include "meters/MeterClient.h"
#include "meters/MeterGroupDescription.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The client's system settings: one tab per settings page of the shown device, with the tabs
    down the left side. Which pages exist follows the device's State tree: "GENERAL" and
    "REMOTES" always, "RENDERER" when the device has renderers, "AES ROUTING" when it has an AES
    router. The panel owns its pages and builds them anew on every setModel. Message thread. */
class SystemPanel : public juce::TabbedComponent
{
public:
    SystemPanel();
    ~SystemPanel() override;

    /** Rebuilds every page from the device's State tree (invalid when no device is shown). */
    void setModel (const juce::ValueTree& state, std::shared_ptr<shared::ValueModelService> service);

    /** Hands a newer State tree and service to the renderer page, without rebuilding anything. */
    void deviceUpdated (const juce::ValueTree& state, std::shared_ptr<shared::ValueModelService> service);

    /** Subscribes the speakers of the AES routing page to a meter group; nothing without it. */
    void setMeters (juce::ValueTree& meters, shared::MeterGroupDescription& group, long long& nodeUid, int& deviceKey,
                    shared::MeterClient& meterClient);

    void resized() override;

    GeneralTabComponent* getGeneralTab() const noexcept { return generalTab.get(); }
    RendererTabComponent* getRendererTab() const noexcept { return rendererTab.get(); }
    AesRoutingTabComponent* getAesRoutingTab() const noexcept { return aesRoutingTab.get(); }
    RemotesTabComponent* getRemotesTab() const noexcept { return remotesTab.get(); }

    static constexpr int maximumTabBarDepth = 330;

private:
    void addPage (const juce::String& name, juce::Component& page);
    void deletePages();

    std::unique_ptr<GeneralTabComponent> generalTab;
    std::unique_ptr<RendererTabComponent> rendererTab;
    std::unique_ptr<AesRoutingTabComponent> aesRoutingTab;
    std::unique_ptr<TalkbackTabComponent> talkbackTab;
    std::unique_ptr<RemotesTabComponent> remotesTab;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SystemPanel)
};
