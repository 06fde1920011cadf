/*
 * Tests two parts of ExProcessor: finding a param's value model through its key, and the
 * processor's link to the EuNode it is registered on, which is cut when the processor is
 * destroyed.
 */
#include "ControlSurfaceFixture.h"

#include "EuCon/EuCon.h"
#include "EuCon/EuNode.h"

using namespace corvane::test;

TEST_F (ControlSurfaceFixture, ParamValueModelIsFoundByTheParamsKey)
{
    const auto key = addRangeModel (0, 1);
    // With no value-model service, no key can be resolved, not even one the fixture's service
    // knows.
    ExProcessor withoutService (nullptr);

    struct Case
    {
        const char* name;
        // Held by reference, so the cases must not outlive the two processors.
        const ExProcessor& processor;
        juce::ValueTree param;
        bool found;
    };

    const std::vector<Case> cases{
        {"known key", processor, addParam (state, "A", 0, key), true},
        {"unknown key", processor, addParam (state, "B", 0, 12345), false},
        {"no key", processor, addParam (state, "C", 0), false},
        {"invalid param", processor, {}, false},
        {"no value-model service", withoutService, addParam (state, "D", 0, key), false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.processor.getParamValueModel (c.param) != nullptr, c.found);
    }
}

TEST_F (ControlSurfaceFixture, ProcessorLeavesItsNodeWhenDestroyed)
{
    EuNode node;
    auto strip = std::make_unique<ExProcessor> (valueModels);
    node.RegisterProcessor (*strip);
    EuCon::GetInstance()->RegisterNode (&node, L"VEXA Control");

    EuNode* parent = nullptr;
    EXPECT_EQ (strip->GetParent (&parent), 0);
    EXPECT_EQ (parent, &node);

    const auto* gone = strip.get();
    // Destroying the processor unregisters it: the back end logs one UnregisterProcessor on the
    // node, naming the destroyed processor, and the node's own list empties.
    strip.reset();

    const auto unregistered = backEnd().callsTo ("UnregisterProcessor", &node);
    ASSERT_EQ (unregistered.size(), 1u);
    EXPECT_EQ (unregistered[0].objectArgument (0), gone);
    EXPECT_TRUE (node.getProcessors().empty());

    // A processor that was never registered has no parent and unregisters from nothing.
    ExProcessor loose (valueModels);
    EXPECT_NE (loose.GetParent (&parent), 0);
    EXPECT_EQ (parent, nullptr);
    // Unregistering the node leaves the EuCon instance with no nodes.
    EuCon::GetInstance()->UnregisterNode (node);
    EXPECT_TRUE (EuCon::GetInstance()->getNodes().empty());
}
