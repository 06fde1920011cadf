#pragma once

#include "ControlSurfaceAdapter.h"
#include "UnifiedString.h"

#include "EuCon/EuCon.h"
#include "EuCon/EuNode.h"
#include "EuCon/EuPrimitiveControl.h"

#include "core/MessageClientMap.h"
#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"

#include "testing/MessagePump.h"
#include "testing/TemporaryFolder.h"
#include "testing/eucon/EuConTestSession.h"

#include <gtest/gtest.h>

namespace corvane::test
{
/** The flagship as published (resources/mock/MockVexa.json, read at run time), with the device
    key `key`. */
juce::ValueTree loadFlagship (int key = 1);

/** A small device tree: "Device" {name, pid, key} with "VMs", and an empty "State" when asked. */
juce::ValueTree smallDevice (const juce::String& name, int productId, int key, bool withState = true);

/** The flagship's published tree (resources/mock/MockVexa.json, read at run time), the service's
    "Devices" tree to put it in, the EuCon client on the recording back end, and the bridge over
    the "Devices" tree once a test creates it. */
class BridgeFixture : public ::testing::Test
{
protected:
    BridgeFixture();
    ~BridgeFixture() override;

    /** Creates the bridge over `devices`, its layout files looked for in `resources`. */
    ControlSurfaceAdapter& startBridge();

    /** Puts `flagship` into `devices` and creates the bridge. */
    void publish();

    /** The published nodes, in the order they were registered. */
    static const std::vector<EuNode*>& publishedNodes() { return EuCon::GetInstance()->getNodes(); }

    /** The processors of the only published node. */
    std::vector<EuProcessor*> publishedProcessors() const;

    /** A processor of the only published node, by its place. */
    template <typename Processor> Processor& processorAt (size_t place) const
    {
        auto* processor = dynamic_cast<Processor*> (publishedProcessors().at (place));
        EXPECT_NE (processor, nullptr);
        return *processor;
    }

    /** The State child of `device` of that type. */
    static juce::ValueTree stateChild (const juce::ValueTree& device, const juce::Identifier& type);

    /** The `param` named `name` directly under `node`. */
    static juce::ValueTree param (juce::ValueTree node, const juce::String& name);

    /** An int attribute of an EuCon object, or -1 when it was never set. */
    static int intAttribute (const EuCommon& object, unsigned int id);

    /** A text attribute of an EuCon object, or "<none>". */
    static juce::String textAttribute (const EuCommon& object, unsigned int id);

    /** The user-visible names of the keys of the bank `controlId` of `processor`, in member order. */
    static juce::StringArray keyNames (const EuProcessor& processor, unsigned int controlId);

    /** The dynamic names (attribute 5) of the keys of that bank, in member order. */
    static juce::StringArray keyTitles (const EuProcessor& processor, unsigned int controlId);

    /** The member ids of the lit keys of that bank. */
    static std::vector<unsigned int> litKeys (const EuProcessor& processor, unsigned int controlId);

    /** The surface sets control `controlId` (member `memberId`) primitive `primitiveId` of
        `processor`, and the test waits until `done` holds. */
    bool fromSurface (EuProcessor& processor, unsigned int controlId, unsigned int memberId, unsigned int primitiveId,
                      float value, const std::function<bool()>& done);

    RecordingEuConBackEnd& backEnd() { return session.backEnd(); }

    EuConTestSession session;
    corvane::network::MessageClientMap messageMap;
    shared::CommandManager commands{messageMap};
    juce::File resources = createTemporaryFolder ("bridge");
    juce::ValueTree devices{shared::IDs::Devices};
    std::unique_ptr<ControlSurfaceAdapter> bridge;
    juce::ValueTree flagship = loadFlagship();
};
} // namespace corvane::test
