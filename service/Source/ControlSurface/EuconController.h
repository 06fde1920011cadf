#pragma once

#include "ExNode.h"
#include "ExProcessor.h"

#include "commands/CommandManager.h"
#include "values/ValueModelService.h"

#include <map>
#include <memory>
#include <vector>

/** Starts the EuCon client and publishes one EuCon node per product id: the node of the first
    reported device of that product, with the processors and channel strips the factory gives it.
    When the client cannot start (no runtime) the controller stays off for good and does nothing,
    silently. Message thread only.
*/
class EuconController
{
public:
    /** A published node with what it holds, and the device it was built from. */
    struct NodeProcessorLayout
    {
        NodeProcessorLayout() = default;
        NodeProcessorLayout (NodeProcessorLayout&&) = default;
        NodeProcessorLayout& operator= (NodeProcessorLayout&&) = default;

        /** Deletes the strips, then the processors, each last first, then the node. */
        ~NodeProcessorLayout();

        std::unique_ptr<ExNode> node;
        std::vector<std::unique_ptr<ExProcessor>> processors;
        std::vector<std::unique_ptr<ExProcessor>> channelProcessors;
        juce::ValueTree device;
    };

    /** `resourcesFolder` holds the surface layout files ("<device name>.xml"); invalid: none. */
    EuconController (shared::CommandManager* commandManager, juce::File resourcesFolder);

    /** Withdraws every node and shuts the client down. */
    ~EuconController();

    /** Publishes a node for the device unless its product id has one. Does nothing when off. */
    void addDevice (const juce::ValueTree& device, std::shared_ptr<shared::ValueModelService> valueModels);

    /** Withdraws the node of the device's product id when it was built from this device; true
        when a node was withdrawn. Does nothing when off. */
    bool removeDevice (const juce::ValueTree& device);

    /** The surface layout file for a device name: a legal file name inside the resources folder. */
    juce::File getAppSetXML (juce::String name) const;

    /** The device whose node is published for the product id, or an invalid tree. */
    juce::ValueTree getPublishedDevice (int productId) const;

    bool isDisabled() const { return disabled; }

    /** The resources folder of the running service's bundle ("Contents/Resources"); invalid when
        the service does not run from a bundle. */
    static juce::File defaultResourcesFolder();

    /** Whether two device trees are the same device: the same tree, or the same "key". */
    static bool isSameDevice (const juce::ValueTree& first, const juce::ValueTree& second);

private:
    bool disabled = false;
    shared::CommandManager* const commandManager;
    const juce::File resourcesFolder;
    std::map<int, NodeProcessorLayout> nodes;

    JUCE_DECLARE_NON_COPYABLE (EuconController)
};
