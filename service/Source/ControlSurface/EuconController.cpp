/*
 * Publishes one EuCon node per product id, built from the first device reported for it, and
 * withdraws it when that same device leaves. Each node is frozen while its name, persistence id
 * and the factory's processors and strips are attached. It then gets an optional layout file, is
 * thawed and is registered under the application name. A node with nothing to hold is never
 * registered and is deleted at once. When the runtime fails to start, every entry point does
 * nothing.
 */
#include "EuconController.h"

#include "EuconFactory.h"
#include "UnifiedString.h"

#include "EuCon/EuCon.h"
#include "EuCon/EuConManager.h"

#include "ApplicationBundle.h"
#include "model/IDs.h"

namespace
{
const tEuString applicationName = L"VEXA Control";
} // namespace

EuconController::NodeProcessorLayout::~NodeProcessorLayout()
{
    // Strips and processors go before the node. A processor still registered takes itself out of
    // its node in its destructor, so the node must still exist at that point.
    while (!channelProcessors.empty())
        channelProcessors.pop_back();

    while (!processors.empty())
        processors.pop_back();

    node.reset();
}

EuconController::EuconController (shared::CommandManager* commands, juce::File resources)
    : commandManager (commands)
    , resourcesFolder (std::move (resources))
{
    // Without a runtime the bridge stays off; the service runs on unchanged and says nothing.
    disabled = EuConManager::Initialize (2, 32) != 0;
}

EuconController::~EuconController()
{
    if (disabled)
    {
        // No node was ever registered while off, so the layouts are only deleted.
        nodes.clear();
        return;
    }

    for (auto& entry : nodes)
    {
        entry.second.node->Freeze();
        EuCon::GetInstance()->UnregisterNode (*entry.second.node);
    }

    nodes.clear();
    // Runs after the nodes are cleared, so each node destructor can still reach the instance to be
    // forgotten.
    EuConManager::Destroy();
}

void EuconController::addDevice (const juce::ValueTree& device, std::shared_ptr<shared::ValueModelService> valueModels)
{
    if (disabled)
        return;

    const auto name = device.getProperty (shared::IDs::name, "UNKNOWN-DEVICE").toString();
    const auto productId = (int) device.getProperty (shared::IDs::pid);

    // A second device of the same product is ignored. Its node stays the first device's node.
    if (nodes.count (productId) != 0)
        return;

    const UnifiedString visibleName (name + " - XSV");
    const UnifiedString persistenceId (juce::String (productId) + "_XSV_EUCON");

    NodeProcessorLayout layout;
    layout.node = std::make_unique<ExNode>();
    // Kept frozen while it is named and filled, and thawed only after all of it is attached.
    layout.node->Freeze();
    layout.node->SetPersistenceID (persistenceId);
    layout.node->SetUserVisibleName (visibleName);
    layout.node->SetSimpleFriendlyName (visibleName);
    layout.processors = EuconFactory::createProcessors (productId, device, valueModels, commandManager);
    layout.channelProcessors = EuconFactory::createChannelProcessors (productId, device, valueModels);

    // Nothing to publish: the node is thawed and deleted without being registered.
    if (layout.processors.empty() && layout.channelProcessors.empty())
    {
        layout.node->Thaw();
        return;
    }

    for (auto& processor : layout.processors)
        layout.node->RegisterProcessor (*processor);

    for (auto& strip : layout.channelProcessors)
        layout.node->RegisterProcessor (*strip);

    layout.device = device;
    // The reference stays valid after the move, because moving a unique_ptr keeps the node where
    // it is.
    auto& node = *layout.node;
    nodes.emplace (productId, std::move (layout));

    if (const auto appset = getAppSetXML (name); appset.existsAsFile())
        node.SetAppsetForSurface ({L"Artist", L""}, UnifiedString (appset.getFullPathName()));

    node.Thaw();
    EuCon::GetInstance()->RegisterNode (&node, applicationName);
}

bool EuconController::removeDevice (const juce::ValueTree& device)
{
    if (disabled)
        return false;

    const auto& productId = device.getProperty (shared::IDs::pid);

    // A device without a product id is never matched.
    if (productId.isVoid())
        return false;

    const auto found = nodes.find ((int) productId);

    // Another device of the same product leaving does not take this device's node with it.
    if (found == nodes.end() || !isSameDevice (found->second.device, device))
        return false;

    auto& node = *found->second.node;
    node.Freeze();
    // Parents are reset first, so the processors deleted with the layout do not call back into the
    // node.
    node.UnregisterAllProcessors();
    EuCon::GetInstance()->UnregisterNode (node);
    nodes.erase (found);
    return true;
}

juce::ValueTree EuconController::getPublishedDevice (int productId) const
{
    const auto found = nodes.find (productId);
    return found != nodes.end() ? found->second.device : juce::ValueTree();
}

bool EuconController::isSameDevice (const juce::ValueTree& first, const juce::ValueTree& second)
{
    // Tree equality means the same shared object. Otherwise both trees must carry an equal key,
    // and a missing key never matches.
    if (first == second)
        return true;

    const auto& key = first.getProperty (shared::IDs::key);
    return !key.isVoid() && key == second.getProperty (shared::IDs::key);
}

juce::File EuconController::getAppSetXML (juce::String name) const
{
    if (resourcesFolder == juce::File())
        return {};

    // The device name comes from the device: it must not lead out of the folder.
    auto fileName = juce::File::createLegalFileName (name);

    // A name made only of illegal characters (for example "/") leaves an empty name, which falls
    // back to the default.
    if (fileName.isEmpty())
        fileName = "UNKNOWN-DEVICE";

    return juce::File (resourcesFolder.getFullPathName() + juce::File::getSeparatorString() + fileName + ".xml");
}

juce::File EuconController::defaultResourcesFolder()
{
    const auto bundle = Corvane::AppLaunch::ApplicationBundle::getCurrentBundle();
    return bundle == juce::File() ? juce::File() : bundle.getChildFile ("Contents").getChildFile ("Resources");
}
