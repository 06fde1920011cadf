/*
 * Tests ControlKnobSet, an array control on a processor that holds knob cells. Initialising a set
 * adds and freezes its array control; cells are then pushed at new positions, returned when a
 * position is taken, or joined as peers; blank cells, text displays, lower switches bound to
 * params and child sets hung under cells each get a test. Most checks read the recording back
 * end's call log to see what reached EuCon, and the last test fixes the order of removals when a
 * set is destroyed.
 */
#include "ControlSurfaceFixture.h"

#include "ControlKnobSet.h"

#include "EuCon/EuPrimitiveKnob.h"

using namespace corvane::test;

namespace
{
class KnobSets : public ControlSurfaceFixture
{
protected:
    // Each test starts from a set with id 10 and 25 as its second number.
    KnobSets() { set.initialise (10, 25); }

    // A member of the derived fixture, so it is built after the base's processor it points to and
    // destroyed before it.
    ControlKnobSet set{L"input", L"Input", &processor};
};

tRING ringOf (ControlKnobCell& cell)
{
    // Primitive 0 of a cell's control is read as its knob, whose position ring mode is returned.
    return dynamic_cast<EuPrimitiveKnob*> (cell.control.findPrimitive (0))->getPositionRingMode();
}

TEST_F (KnobSets, InitialiseAddsAndFreezesTheArray)
{
    // The first argument to initialise becomes both setId and the array's control id on the
    // processor; attribute 35 holds the second, 25.
    EXPECT_EQ (set.setId, 10u);
    EXPECT_EQ (processor.findControl (10), &set.control);
    EXPECT_TRUE (set.control.isFrozen());
    EXPECT_EQ (std::get<int> (*set.control.getAttribute (56)), 1);
    EXPECT_EQ (std::get<int> (*set.control.getAttribute (35)), 25);
}

TEST_F (KnobSets, CellsArePushedPeeredOrGivenBack)
{
    // The last argument becomes the knob's ring mode: 1 for this cell gives ring 1 below.
    auto* gain = set.addKnobCell (0, L"Gain", 1);
    auto* phantom = set.addKnobCell (1, L"Phantom Power", 0);
    ASSERT_NE (gain, nullptr);
    ASSERT_NE (phantom, nullptr);
    EXPECT_EQ (set.pushedCount, 2u);
    EXPECT_EQ (set.cells.at (0).get(), gain);
    EXPECT_EQ (set.cells.at (1).get(), phantom);
    EXPECT_EQ (ringOf (*gain), 1);
    EXPECT_EQ (gain->control.getPersistenceID(), L"Gain");
    EXPECT_EQ (gain->control.getUserVisibleName(), L"Gain");

    // A position already pushed adds nothing and gives the cell stored there.
    EXPECT_EQ (set.addKnobCell (1, L"Again", 0), phantom);
    // KnobIndex (1, 0) is found the same way as plain 1.
    EXPECT_EQ (set.addKnobCell (KnobIndex (1, 0), L"Again", 0), phantom);
    // Without a stored cell of that index, the cell under array index 0.
    EXPECT_EQ (set.addKnobCell (-1, L"Before", 0), gain);
    // Neither the repeat nor the -1 lookup pushed anything, so there are still just two PushBack
    // calls.
    EXPECT_EQ (set.pushedCount, 2u);
    EXPECT_EQ (backEnd().callsTo ("PushBack", &set.control).size(), 2u);

    // A peer does not count as pushed; it joins the first cell with the same index in both
    // fields (array index 0 when there is none).
    auto* firstPeer = set.addKnobCell (KnobIndex (1, 1), L"Peer", 0);
    auto* secondPeer = set.addKnobCell (KnobIndex (1, 1), L"Peer 2", 0);
    ASSERT_NE (firstPeer, nullptr);
    ASSERT_NE (secondPeer, nullptr);
    EXPECT_EQ (set.pushedCount, 2u);
    const auto peers = backEnd().callsTo ("AddPeerKnobCell", &set.control);
    ASSERT_EQ (peers.size(), 2u);
    // No cell had index (1, 1) yet, so the first peer joins array index 0; the second joins the
    // first peer, whose own array index is its call's third argument, and that third argument is
    // also the key the new cell is stored under in cells.
    EXPECT_EQ (peers[0].integer (0), 0);
    EXPECT_EQ (peers[1].integer (0), peers[0].integer (2));
    EXPECT_EQ (set.cells.at ((unsigned int) peers[1].integer (2)).get(), secondPeer);

    // The next position is pushed again.
    EXPECT_NE (set.addKnobCell (2, L"Boost", 0), nullptr);
    EXPECT_EQ (set.pushedCount, 3u);
}

TEST_F (KnobSets, WithoutAProcessorNothingIsAdded)
{
    // Neither set has a processor, so the calls below should all be no-ops.
    ControlKnobSet orphan (L"orphan", L"Orphan", nullptr);
    ControlKnobSet child (L"child", L"Child", nullptr);
    orphan.initialise (3, 4);
    // Without a processor, initialise leaves setId at 0, and blank cells and children are dropped
    // with no call to the back end.
    EXPECT_EQ (orphan.setId, 0u);
    EXPECT_EQ (orphan.addKnobCell (0, L"Cell", 0), nullptr);
    orphan.addBlankKnobCell (0, "Chan.Eq", L" ");
    orphan.addChildKnobSet (0, child);

    EXPECT_TRUE (orphan.cells.empty());
    EXPECT_TRUE (orphan.children.empty());
    EXPECT_TRUE (backEnd().callsTo ("AddChild").empty());
    EXPECT_TRUE (backEnd().callsTo ("SetId", &orphan.control).empty());
}

TEST_F (KnobSets, BlankCellShowsAnEmptyTextAndCarriesItsLayout)
{
    set.addBlankKnobCell (0, "Chan.Dynamics", L" ");
    auto& cell = *set.cells.at (0);

    EXPECT_EQ (ringOf (cell), 1);
    // Attribute 88 carries the layout string given to the blank cell.
    EXPECT_EQ (std::get<tEuString> (*cell.control.getAttribute (88)), L"Chan.Dynamics");
    ASSERT_NE (cell.textDisplay, nullptr);
    // The text display is primitive 3, a one-entry text table whose long text is empty even though
    // the blank was given " ".
    const auto* text = cell.control.findPrimitive (3);
    ASSERT_EQ (text->getTable().size(), 1u);
    EXPECT_EQ (text->getTableType(), kEuTextTable);
    EXPECT_EQ (text->getTable()[0].longText, L"");
}

TEST_F (KnobSets, CellTextsLoadOneOrThreeLengths)
{
    struct Case
    {
        const wchar_t *longText, *mediumText, *shortText;
        size_t arguments;
        const wchar_t *expectedMedium, *expectedShort;
    };

    // Traced: "Input" with medium "" and short "In" loads four arguments, yet the medium text
    // stays empty; "Gain" with both empty loads only two.
    const std::vector<Case> cases{{L"Phantom Power", L"Phantom", L"Phtm", 4, L"Phantom", L"Phtm"},
                                  {L"Gain", L"", L"", 2, L"", L""},
                                  {L"Input", L"", L"In", 4, L"", L"In"}};
    int position = 0;

    for (const auto& c : cases)
    {
        auto* cell = set.addKnobCell (position++, c.longText, 0);
        // Clearing after the cell exists leaves only the calls addTextDisplay makes.
        backEnd().clearCalls();
        cell->addTextDisplay (c.longText, c.mediumText, c.shortText);

        const auto loads = backEnd().callsTo ("LoadValueAt", cell->control.findPrimitive (3));
        ASSERT_EQ (loads.size(), 1u);
        EXPECT_EQ (loads[0].arguments.size(), c.arguments);

        const auto entry = cell->control.findPrimitive (3)->getTable().at (0);
        EXPECT_EQ (entry.longText, c.longText);
        EXPECT_EQ (entry.mediumText, c.expectedMedium);
        EXPECT_EQ (entry.shortText, c.expectedShort);
    }
}

TEST_F (KnobSets, LowerSwitchAndLampBindToTheParam)
{
    auto boost = addParam (state, "boost", 1, addRangeModel (0, 1));
    auto* cell = set.addKnobCell (0, L"Gain Boost", 0);
    auto* lower = cell->addLowerSwitch (boost);

    EXPECT_EQ (lower, cell->lowerSwitch.get());
    // The lower switch (primitive 8) and the lamp (primitive 9) both start at the param's value 1.
    EXPECT_EQ (cell->control.findPrimitive (8)->getCurrentIndex(), 1);
    EXPECT_EQ (cell->control.findPrimitive (9)->getCurrentIndex(), 1);
    boost.setProperty (shared::IDs::value, 0, nullptr);
    // The lamp follows a change made in the tree, with no surface event.
    EXPECT_EQ (cell->control.findPrimitive (9)->getCurrentIndex(), 0);
}

TEST_F (KnobSets, ChildSetHangsUnderItsCellAndEverythingIsRemovedOnDestruction)
{
    auto pan = std::make_unique<ControlKnobSet> (L"pan", L"Pan", &processor);
    pan->initialise (12, 27);
    set.addKnobCell (0, L"Input", 0);
    auto* panCell = set.addKnobCell (1, L"Pan", 0);
    // Hanging the child under position 1 freezes that cell and logs AddChild with 1 and the
    // child's control; the set keys the child by its setId 12.
    set.addChildKnobSet (1, *pan);

    EXPECT_TRUE (panCell->control.isFrozen());
    const auto children = backEnd().callsTo ("AddChild", &set.control);
    ASSERT_EQ (children.size(), 1u);
    EXPECT_EQ (children[0].integer (0), 1);
    EXPECT_EQ (children[0].objectArgument (1), &pan->control);
    EXPECT_EQ (set.children.at (12), pan.get());

    backEnd().clearCalls();
    {
        ControlKnobSet temporary (L"t", L"T", &processor);
        temporary.initialise (13, 28);
        temporary.addKnobCell (0, L"A", 0);
        temporary.addKnobCell (1, L"B", 0);
        temporary.addChildKnobSet (0, *pan);
        // Clearing here leaves only the calls made while temporary is destroyed.
        backEnd().clearCalls();
    }

    std::vector<std::string> order;

    // Only removal calls are kept, in the order the back end logged them.
    for (const auto& call : backEnd().getCalls())
        if (call.method == "Remove" || call.method == "RemoveChild" || call.method == "RemoveControl")
            order.push_back (call.method);

    // Cells first, then children, then each cell leaves the processor, then the array does.
    EXPECT_EQ (order, (std::vector<std::string>{"Remove", "Remove", "RemoveChild", "RemoveControl", "RemoveControl",
                                                "RemoveControl"}));
    // The child is named by its set id 12, not by the cell position 0 it hung under.
    EXPECT_EQ (backEnd().callsTo ("RemoveChild").at (0).integer (0), 12);
    // The destroyed set's array control is gone from the processor as well.
    EXPECT_EQ (processor.findControl (13), nullptr);
}
} // namespace
