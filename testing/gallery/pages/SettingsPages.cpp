// The system settings panel with each of its tabs in front, for the flagship and the compact
// device, on the published device trees; the remotes page lists one approved and connected and
// one blocked client from the state file.

#include "GalleryPage.h"
#include "model/IDs.h"
#include "settings/SystemPanel.h"
#include "state/FileManager.h"
#include "testing/gui/TestDevice.h"

namespace corvane::gallery
{
namespace
{
namespace IDs = shared::IDs;
using test::DeviceTreeBuilder;

void writeRemoteClients()
{
    juce::ValueTree clients (IDs::RemoteClients);
    const struct
    {
        const char* address;
        const char* name;
        bool accepted, connected;
    } entries[] = {{"192.168.1.20", "Device", true, true},
                   {"192.168.1.21", "Studio iPad", true, false},
                   {"192.168.1.30", "Device", false, false}};

    for (const auto& e : entries)
        clients.appendChild (juce::ValueTree (IDs::RemoteClient)
                                 .setProperty (IDs::ipAddress, e.address, nullptr)
                                 .setProperty (IDs::name, e.name, nullptr)
                                 .setProperty (IDs::accepted, e.accepted, nullptr)
                                 .setProperty (IDs::connected, e.connected, nullptr),
                             nullptr);

    shared::FileManager::updateStateFileChildWithValueTree (clients);
}

/** A settings panel bound to a test device, with one tab in front. */
class SettingsPage : public juce::Component
{
public:
    SettingsPage (DeviceTreeBuilder::Model model, const juce::String& tab, int width)
        : device (model)
    {
        writeRemoteClients();

        // The renderer is connected on the flagship's page, with a target address to type.
        auto renderers = device.getSection (IDs::Renderers);

        if (renderers.isValid())
        {
            renderers.appendChild (juce::ValueTree (IDs::param)
                                       .setProperty (IDs::name, IDs::monitoringFormat, nullptr)
                                       .setProperty (IDs::value, 0, nullptr),
                                   nullptr);
            renderers.appendChild (juce::ValueTree (IDs::param)
                                       .setProperty (IDs::name, IDs::customTargetAddress, nullptr)
                                       .setProperty (IDs::value, "192.168.1.40", nullptr),
                                   nullptr);
        }

        // A few AES channels are fed, so that combos show a choice.
        auto routers = device.getSection (IDs::Routers);
        auto aes = routers.getChildWithProperty (IDs::name, AesRoutingTabComponent::aesRouterName);

        for (int channel = 0; channel < aes.getNumChildren(); ++channel)
            test::TestDevice::findParam (aes.getChild (channel), IDs::source)
                .setProperty (IDs::value, channel < 4 ? channel : -1, nullptr);

        panel.setModel (device.getState(), device.getService());
        panel.setCurrentTabIndex (panel.getTabNames().indexOf (tab));
        addAndMakeVisible (panel);
        setSize (width, 900);
    }

    void resized() override { panel.setBounds (getLocalBounds()); }

private:
    test::TestDevice device;
    SystemPanel panel;
};

void registerPage (const char* name, DeviceTreeBuilder::Model model, const char* tab, int width = 1500)
{
    static std::vector<std::unique_ptr<GalleryPageRegistration>> registrations;
    registrations.push_back (std::make_unique<GalleryPageRegistration> (
        name, [=] { return std::make_unique<SettingsPage> (model, tab, width); }));
}

const bool registered = []
{
    using Model = DeviceTreeBuilder::Model;
    registerPage ("settings-flagship-general", Model::flagship, "GENERAL");
    registerPage ("settings-flagship-renderer", Model::flagship, "RENDERER");
    registerPage ("settings-flagship-aes-routing", Model::flagship, "AES ROUTING");
    registerPage ("settings-flagship-remotes", Model::flagship, "REMOTES");
    registerPage ("settings-flagship-narrow", Model::flagship, "AES ROUTING", 600);
    registerPage ("settings-compact-general", Model::compact, "GENERAL");
    registerPage ("settings-compact-remotes", Model::compact, "REMOTES");
    return true;
}();
} // namespace
} // namespace corvane::gallery
