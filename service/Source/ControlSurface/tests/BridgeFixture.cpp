/*
 * Test scaffolding for the control-surface bridge. It turns the mock flagship JSON into a device
 * tree and builds small device trees by hand. It creates a ControlSurfaceAdapter over the
 * fixture's Devices tree, then reads back what reached EuCon: nodes, processors, attributes and
 * the keys of switch banks. Surface input goes through the recording back end. The message loop is
 * then pumped until a condition holds, and the surface thread is joined before the next step.
 * Teardown joins that thread first, then destroys the bridge, then deletes the temporary resources
 * folder.
 */
#include "BridgeFixture.h"

#include "EuCon/EuControl.h"
#include "EuCon/EuControlSwitchArray.h"

namespace corvane::test
{
namespace
{
/** A {"type", "properties", "children"} object of the mock tree file as a tree. */
juce::ValueTree treeOf (const juce::var& value)
{
    // Anything that is not a JSON object, such as an array, a string or a void var, yields an
    // invalid tree.
    auto* object = value.getDynamicObject();

    if (object == nullptr)
        return {};

    juce::ValueTree tree (object->getProperty ("type").toString());

    // Properties are copied in the order the object holds them; a missing "properties" entry
    // leaves the tree without properties.
    if (auto* properties = object->getProperty ("properties").getDynamicObject())
        for (const auto& property : properties->getProperties())
            tree.setProperty (property.name, property.value, nullptr);

    // Children are converted recursively and appended in array order, so sibling order in the file
    // is sibling order in the tree.
    if (const auto* children = object->getProperty ("children").getArray())
        for (const auto& child : *children)
            tree.appendChild (treeOf (child), nullptr);

    return tree;
}
} // namespace

BridgeFixture::BridgeFixture()
{
    // The flagship's value tables run to tens of thousands of entries; their filling is not kept.
    backEnd().skipRecording ({"LoadValueAt", "GetValueAt"});
}

BridgeFixture::~BridgeFixture()
{
    // No surface thread may outlive the processors it reports to.
    backEnd().joinSurface();
    // The bridge goes before the folder it was told to search for layout files; per the bridge
    // tests, its destruction withdraws its nodes and shuts EuCon down.
    bridge.reset();
    resources.deleteRecursively();
}

juce::ValueTree loadFlagship (int key)
{
    // The file is parsed once per test process; each call then builds a fresh tree from that
    // parse, so one test's edits never reach another's flagship.
    static const auto parsed = juce::JSON::parse (juce::File (CORVANE_MOCK_VEXA_TREE));
    auto device = treeOf (parsed);
    // The given key replaces any key the file sets, so two loaded flagships can be told apart.
    device.setProperty (shared::IDs::key, key, nullptr);
    return device;
}

juce::ValueTree smallDevice (const juce::String& name, int productId, int key, bool withState)
{
    juce::ValueTree device (shared::IDs::Device);
    device.setProperty (shared::IDs::name, name, nullptr);
    device.setProperty (shared::IDs::pid, productId, nullptr);
    device.setProperty (shared::IDs::key, key, nullptr);
    // VMs is always present but empty. State is optional so that a test can add it later and watch
    // the device get published only then.
    device.appendChild (juce::ValueTree (shared::IDs::VMs), nullptr);

    if (withState)
        device.appendChild (juce::ValueTree (shared::IDs::State), nullptr);

    return device;
}

ControlSurfaceAdapter& BridgeFixture::startBridge()
{
    // A second call constructs the new adapter before the unique_ptr assignment destroys the
    // previous one.
    bridge = std::make_unique<ControlSurfaceAdapter> (&commands, devices, resources);
    return *bridge;
}

void BridgeFixture::publish()
{
    // Tests can edit `flagship` before calling this. ValueTree copies share their data, so those
    // edits are what the bridge sees.
    devices.appendChild (flagship, nullptr);
    startBridge();
}

std::vector<EuProcessor*> BridgeFixture::publishedProcessors() const
{
    // EXPECT rather than ASSERT lets the caller go on; with no node the empty vector makes
    // processorAt's at() throw std::out_of_range.
    EXPECT_EQ (publishedNodes().size(), 1u);
    return publishedNodes().empty() ? std::vector<EuProcessor*>() : publishedNodes().front()->getProcessors();
}

juce::ValueTree BridgeFixture::stateChild (const juce::ValueTree& device, const juce::Identifier& type)
{
    // A device without State, or a State without that child, yields an invalid tree instead of
    // failing.
    return device.getChildWithName (shared::IDs::State).getChildWithName (type);
}

juce::ValueTree BridgeFixture::param (juce::ValueTree node, const juce::String& name)
{
    return shared::ValueTreeHelpers::getParameter (node, name, false);
}

int BridgeFixture::intAttribute (const EuCommon& object, unsigned int id)
{
    const auto attribute = object.getAttribute (id);
    // Returns -1 both when the attribute is absent and when it holds a non-int alternative.
    return attribute.has_value() && std::holds_alternative<int> (*attribute) ? std::get<int> (*attribute) : -1;
}

juce::String BridgeFixture::textAttribute (const EuCommon& object, unsigned int id)
{
    const auto attribute = object.getAttribute (id);

    if (!attribute.has_value() || !std::holds_alternative<tEuString> (*attribute))
        return "<none>";

    return UnifiedString (std::get<tEuString> (*attribute)).toString();
}

namespace
{
/** The keys of a bank control, in member order. */
std::vector<EuControl*> keysOf (const EuProcessor& processor, unsigned int controlId)
{
    std::vector<EuControl*> keys;

    // A missing id, or a control that is not a switch array, gives no keys. The scan stops at the
    // first null member, so only members numbered contiguously from 0 are seen.
    if (auto* bank = dynamic_cast<EuControlSwitchArray*> (processor.findControl (controlId)))
        for (unsigned int member = 0; bank->getMember (member) != nullptr; ++member)
            keys.push_back (bank->getMember (member));

    return keys;
}
} // namespace

juce::StringArray BridgeFixture::keyNames (const EuProcessor& processor, unsigned int controlId)
{
    juce::StringArray names;

    for (auto* key : keysOf (processor, controlId))
        names.add (UnifiedString (key->getUserVisibleName()).toString());

    return names;
}

juce::StringArray BridgeFixture::keyTitles (const EuProcessor& processor, unsigned int controlId)
{
    juce::StringArray titles;

    for (auto* key : keysOf (processor, controlId))
        titles.add (textAttribute (*key, 5));

    return titles;
}

std::vector<unsigned int> BridgeFixture::litKeys (const EuProcessor& processor, unsigned int controlId)
{
    std::vector<unsigned int> lit;
    const auto keys = keysOf (processor, controlId);

    // The vector index doubles as the member id because keysOf collects members from 0 without
    // gaps. A key counts as lit when primitive 0 sits at index 1.
    for (unsigned int member = 0; member < keys.size(); ++member)
        if (auto* primitive = keys[member]->findPrimitive (0);
            primitive != nullptr && primitive->getCurrentIndex() == 1)
            lit.push_back (member);

    return lit;
}

bool BridgeFixture::fromSurface (EuProcessor& processor, unsigned int controlId, unsigned int memberId,
                                 unsigned int primitiveId, float value, const std::function<bool()>& done)
{
    backEnd().changeFromSurface (processor, controlId, memberId, primitiveId, {value});
    // Control returns here whether or not `done` held, and the join still runs, so a failed wait
    // leaves no surface thread behind for the next step.
    const auto reached = pumpUntil (done);
    backEnd().joinSurface();
    return reached;
}
} // namespace corvane::test
