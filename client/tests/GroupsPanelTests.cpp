/*
 * Tests for the groups panel. The panel builds a row for each group that has members, using each
 * output's groupIndex property, and its mute and solo buttons act on every member at once. It also
 * pastes clipboard sections into every member of a row. GroupsFixture binds the panel to a
 * flagship device's Outputs and RoomCorrection sections and to the fixture's clipboard. Calling
 * bindGroups again rebuilds the rows, which lets tests check that answers aimed at an old row
 * reach nothing. Values are read and written through the value property of a named parameter
 * child, and pastes are checked against each output's own undo history.
 */
#include "SetupPanelFixture.h"

#include "lookandfeel/ColourContrast.h"
#include "lookandfeel/VexPalette.h"
#include "panels/GroupsPanel.h"
#include "testing/gui/ScopedTheme.h"

using namespace corvane::test;
namespace IDs = shared::IDs;

namespace
{
/** The groups panel on the flagship's Outputs and RoomCorrection with the fixture's clipboard. */
struct GroupsFixture : SetupPanelFixture
{
    // Gives the panel a size before any binding; the layout test later resizes it to 300 by 400.
    GroupsFixture() { panel.setSize (220, 300); }

    // Binding again replaces every row, so references from row() or getRows() taken before a later
    // call refer to rows that are gone; the menu test depends on this.
    void bindGroups()
    {
        auto outputs = device.getSection (IDs::Outputs);
        panel.setModel (device.getSection (IDs::RoomCorrection), outputs, device.getService(), &clipboard);
    }

    // Finds a row by its label text and throws when none matches, so a missing group fails the
    // test with the label named instead of handing back a reference to nothing.
    GroupControlComponent& row (const juce::String& label)
    {
        for (auto& r : panel.getRows())
            if (r->getLabel().getText() == label)
                return *r;

        throw std::runtime_error ("no row " + label.toStdString());
    }

    // Any var is written as the groupIndex, so tests can give arrays, strings, fractions and
    // nested arrays as well as integers.
    void setGroup (int output, const juce::var& groupIndex)
    {
        this->output (output).setProperty (IDs::groupIndex, groupIndex, nullptr);
    }

    GroupsPanel panel;
};

// Reads the value property of the parameter found under the tree by name through
// TestDevice::findParam.
juce::var valueOf (juce::ValueTree tree, const juce::String& name)
{
    return TestDevice::findParam (tree, name)[IDs::value];
}

void setValue (juce::ValueTree tree, const juce::String& name, const juce::var& value)
{
    TestDevice::findParam (tree, name).setProperty (IDs::value, value, nullptr);
}

// Builds a var holding an array, the form groupIndex takes when an output belongs to several
// groups; nesting calls gives nested arrays.
juce::var array (std::initializer_list<juce::var> values)
{
    juce::Array<juce::var> list;
    for (const auto& v : values)
        list.add (v);
    return list;
}
} // namespace

TEST (GroupsPanel, MembershipRowOrderAndBadGroupValues)
{
    {
        GroupsFixture f;

        // Every output outside the groups first, then the cases.
        for (int i = 1; i <= 16; ++i)
            f.output (i).removeProperty (IDs::groupIndex, nullptr);

        f.setGroup (1, array ({1, 4}));
        f.setGroup (2, array ({5}));
        f.setGroup (3, 5);
        f.setGroup (4, array ({}));
        f.setGroup (5, "FRONTS");
        f.setGroup (6, array ({array ({0}), "2", 3}));
        f.setGroup (7, 0);
        f.setGroup (8, 2.5);
        f.output (0).setProperty (IDs::groupIndex, 0, nullptr);
        f.setGroup (9, 0);
        f.output (9).setProperty (IDs::index, 7, nullptr); // a second output 7
        f.bindGroups();

        // Output 1's [1, 4] puts it in groups 1 and 4, output 2's [5] in group 5, and output 6's
        // [[0], "2", 3] only in group 3. The empty array, "FRONTS", 2.5, output 0 and output 3's
        // plain 5 place nothing. Output 9, renamed to index 7, joins output 7 in group 0, which
        // lists 7 once.
        const std::map<int, std::vector<int>> expected{{0, {7}}, {1, {1}}, {3, {6}}, {4, {1}}, {5, {2}}};
        EXPECT_EQ (f.panel.getGroups(), expected);

        juce::StringArray labels;
        for (auto& r : f.panel.getRows())
            labels.add (r->getLabel().getText());
        // Rows come in group order, so these labels belong to groups 0, 1, 3, 4 and 5; group 2 has
        // no member in this setup and gets no row.
        EXPECT_EQ (labels.joinIntoString (","), "HEIGHTS,SIDES,STEREO,SUBS,NO GROUP");
    }

    // The flagship as published: no row without members, no "NO GROUP".
    GroupsFixture flagship;
    flagship.bindGroups();
    juce::StringArray labels;
    for (auto& r : flagship.panel.getRows())
        labels.add (r->getLabel().getText());
    EXPECT_EQ (labels.joinIntoString (","), "HEIGHTS,SIDES,FRONTS,STEREO,SUBS");

    // An invalid Outputs tree (the device gone, or a tree without outputs) leaves no rows: theirs
    // would paste from the clipboard that the content panel has just replaced.
    juce::ValueTree none;
    flagship.panel.setModel ({}, none, flagship.device.getService(), nullptr);
    EXPECT_TRUE (flagship.panel.getRows().empty());
}

TEST (GroupsPanel, RowNamesReadOnTheWindowInBothThemes)
{
    for (const auto theme : {VEX::ThemeId::dark, VEX::ThemeId::light})
    {
        SCOPED_TRACE (ScopedTheme::getName (theme));
        ScopedTheme scoped (theme);
        GroupsFixture f;
        f.bindGroups();
        // The look-and-feel change is sent before reading, so the labels' colours reflect the
        // theme that ScopedTheme selected.
        f.panel.sendLookAndFeelChange();
        ASSERT_FALSE (f.panel.getRows().empty());

        for (auto& row : f.panel.getRows())
            EXPECT_GE (ColourContrast::ratio (row->getLabel().findColour (juce::Label::textColourId),
                                              f.panel.findColour (VEX::windowContentBackgroundColourId)),
                       ColourContrast::legible)
                << row->getLabel().getText();
    }
}

TEST (GroupsPanel, RowsAndTheirButtonsAreLaidOutFromTheTop)
{
    GroupsFixture f;
    f.bindGroups();
    f.panel.setSize (300, 400);
    const auto& rows = f.panel.getRows();
    ASSERT_EQ (rows.size(), 5u);
    // In a 300-wide panel a row spans 260 pixels from x = 20 and starts 14 + 22 + 3 = 39 from the
    // top. Each row is 25 high, and the next row begins 3 pixels below it.
    EXPECT_EQ (rows[0]->getBounds(), juce::Rectangle<int> (20, 14 + 22 + 3, 260, 25));
    EXPECT_EQ (rows[1]->getY(), rows[0]->getBottom() + 3);

    auto& row = *rows[0];
    // The label takes 156 pixels from the row's left. The 25-pixel square mute and solo buttons
    // sit at the right, with solo ending on the row's 260-pixel edge and 10 pixels between mute
    // and solo.
    EXPECT_EQ (row.getLabel().getBounds(), juce::Rectangle<int> (0, 0, 156, 25));
    EXPECT_EQ (row.getSoloButton().getBounds(), juce::Rectangle<int> (235, 0, 25, 25));
    EXPECT_EQ (row.getMuteButton().getBounds(), juce::Rectangle<int> (200, 0, 25, 25));

    // Both buttons take their off, on and on-text colours from the row's look-and-feel, compared
    // by colour ID.
    for (auto* button : {&row.getMuteButton(), &row.getSoloButton()})
    {
        EXPECT_EQ (button->findColour (juce::TextButton::buttonColourId), row.getLookAndFeel().findColour (0x2000015));
        EXPECT_EQ (button->findColour (juce::TextButton::buttonOnColourId),
                   row.getLookAndFeel().findColour (0x2000016));
        EXPECT_EQ (button->findColour (juce::TextButton::textColourOnId), row.getLookAndFeel().findColour (0x2000017));
    }
}

TEST (GroupsPanel, MuteAndSoloActOnTheWholeGroup)
{
    GroupsFixture f;
    for (int i = 1; i <= 16; ++i)
        f.output (i).removeProperty (IDs::groupIndex, nullptr);
    for (const int i : {3, 4, 5})
        f.setGroup (i, 2);

    setValue (f.output (3), IDs::mute, true);
    setValue (f.output (4), IDs::mute, true);
    setValue (f.output (5), IDs::mute, false);
    f.bindGroups();
    auto& row = f.row ("FRONTS");
    // With outputs 3 and 4 muted and 5 not, the group's mute button is not on: some muted members
    // are not enough.
    EXPECT_FALSE (row.getMuteButton().getToggleState());

    // One click writes mute to all three members; the second click clears it on all three.
    EqPanelFixture::click (row.getMuteButton());
    for (const int i : {3, 4, 5})
        EXPECT_TRUE ((bool) valueOf (f.output (i), IDs::mute)) << i;
    EXPECT_TRUE (row.getMuteButton().getToggleState());

    EqPanelFixture::click (row.getMuteButton());
    for (const int i : {3, 4, 5})
        EXPECT_FALSE ((bool) valueOf (f.output (i), IDs::mute)) << i;

    // A member's own change shows at once; text is not "on".
    for (const int i : {3, 4, 5})
        setValue (f.output (i), IDs::solo, true);
    EXPECT_TRUE (row.getSoloButton().getToggleState());
    setValue (f.output (4), IDs::solo, "yes");
    EXPECT_FALSE (row.getSoloButton().getToggleState());
    EXPECT_TRUE (row.getSoloButton().isVisible());

    // A member without "Solo" hides S.
    auto solo = TestDevice::findParam (f.output (5), IDs::solo);
    solo.getParent().removeChild (solo, nullptr);
    f.bindGroups();
    EXPECT_FALSE (f.row ("FRONTS").getSoloButton().isVisible());
}

TEST (GroupsPanel, PasteWritesEachSectionOneUndoStepPerMember)
{
    GroupsFixture f;
    for (int i = 1; i <= 16; ++i)
        f.output (i).removeProperty (IDs::groupIndex, nullptr);
    for (const int i : {3, 4})
        f.setGroup (i, 2);

    // The source output 7: trim, delay, crossover and a band differ from the members'.
    setValue (f.output (7), IDs::trim, -4.0);
    setValue (f.output (7), IDs::delay, 3.0);
    setValue (f.roomCorrection (7), IDs::crossover, 120.0);
    setValue (f.roomCorrection (7), IDs::coefficientMode, false);
    setValue (TestDevice::findIndexed (f.roomCorrection (7), IDs::Band, 0), IDs::gain, 5.0);
    auto out7 = f.output (7);
    f.clipboard.setOutputValueTree (out7);
    auto rc7 = f.roomCorrection (7);
    f.clipboard.setRoomCorrectionValueTree (rc7);

    setValue (f.roomCorrection (3), IDs::coefficientMode, true);
    setValue (f.roomCorrection (4), IDs::coefficientMode, false);
    f.undoManagers->deviceUpdate (f.device.getDevice());
    f.bindGroups();
    auto& row = f.row ("FRONTS");

    // Looks up the first Band of an output's room correction afresh on each call, so it sees
    // values written since.
    const auto band0 = [&f] (int output) { return TestDevice::findIndexed (f.roomCorrection (output), IDs::Band, 0); };
    const auto gain3 = valueOf (band0 (3), IDs::gain);

    // TRIM: only the trim, one step on each member's own history.
    const auto delay3 = valueOf (f.output (3), IDs::delay);
    f.panel.applyCopiedState (&row, SpeakerSetup::TRIM);
    for (const int i : {3, 4})
    {
        EXPECT_DOUBLE_EQ ((double) valueOf (f.output (i), IDs::trim), -4.0) << i;
        auto* history = VexUndoManager::getOutputUndoManager (i);
        ASSERT_TRUE (history->canUndo());
        // Undoing that single step gives each member a trim other than -4, so the paste is the
        // step that was undone.
        history->undo();
        EXPECT_FALSE (history->canUndo()) << "one step";
        EXPECT_NE ((double) valueOf (f.output (i), IDs::trim), -4.0);
    }
    EXPECT_EQ (valueOf (f.output (3), IDs::delay), delay3);
    EXPECT_FALSE (VexUndoManager::getOutputUndoManager (7)->canUndo());

    // EQ: nothing into the output in coefficient mode.
    f.panel.applyCopiedState (&row, SpeakerSetup::EQ);
    EXPECT_EQ (valueOf (band0 (3), IDs::gain), gain3);
    // Member 4, left out of coefficient mode, takes the source band's gain of 5.0.
    EXPECT_DOUBLE_EQ ((double) valueOf (band0 (4), IDs::gain), 5.0);

    // ALL still pastes trim, delay and crossover there.
    f.panel.applyCopiedState (&row, SpeakerSetup::ALL);
    EXPECT_DOUBLE_EQ ((double) valueOf (f.output (3), IDs::trim), -4.0);
    EXPECT_DOUBLE_EQ ((double) valueOf (f.output (3), IDs::delay), 3.0);
    EXPECT_DOUBLE_EQ ((double) valueOf (f.roomCorrection (3), IDs::crossover), 120.0);
    EXPECT_EQ (valueOf (band0 (3), IDs::gain), gain3);

    // An empty clipboard and a null row write nothing.
    CopiedState empty;
    setValue (f.output (4), IDs::trim, 1.0);
    GroupsPanel other;
    auto outputs = f.device.getSection (IDs::Outputs);
    // The second panel reads the same device but pastes from an empty CopiedState, and a null row
    // is passed as well; output 4's trim, set to 1.0 just before, must stay.
    other.setModel (f.device.getSection (IDs::RoomCorrection), outputs, f.device.getService(), &empty);
    for (auto& r : other.getRows())
        other.applyCopiedState (r.get(), SpeakerSetup::ALL);
    other.applyCopiedState (nullptr, SpeakerSetup::ALL);
    EXPECT_DOUBLE_EQ ((double) valueOf (f.output (4), IDs::trim), 1.0);
}

TEST (GroupsPanel, PastingDelayOrCrossoverCarriesTheirSwitchesWithTheValues)
{
    // Which of the source's settings reach a member for each section pasted; a delay or crossover
    // value without its switch would leave the member's delay or crossover off.
    struct Case
    {
        SpeakerSetup::SETUP_SECTIONS section;
        bool trim, delay, crossover;
    };

    // Each section carries only its own settings. DELAY brings delay and delayEnabled, CROSSOVER
    // brings crossover and crossoverEnabled, ALL brings all of them, and TRIM brings only the
    // trim.
    const Case cases[] = {{SpeakerSetup::DELAY, false, true, false},
                          {SpeakerSetup::CROSSOVER, false, false, true},
                          {SpeakerSetup::ALL, true, true, true},
                          {SpeakerSetup::TRIM, true, false, false}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int) c.section);
        GroupsFixture f;
        for (int i = 1; i <= 16; ++i)
            f.output (i).removeProperty (IDs::groupIndex, nullptr);
        // Only output 3 is in group 2, the FRONTS row, so it is the single member pasted into.
        f.setGroup (3, 2);

        // The source output 7 has every switch on; the member 3 has them off.
        setValue (f.output (7), IDs::trim, -4.0);
        setValue (f.output (7), IDs::delay, 3.0);
        setValue (f.output (7), IDs::delayEnabled, 1);
        setValue (f.roomCorrection (7), IDs::crossover, 120.0);
        setValue (f.roomCorrection (7), IDs::crossoverEnabled, 1);
        setValue (f.output (3), IDs::trim, 0.0);
        setValue (f.output (3), IDs::delay, 0.0);
        setValue (f.output (3), IDs::delayEnabled, 0);
        setValue (f.roomCorrection (3), IDs::crossover, 80.0);
        setValue (f.roomCorrection (3), IDs::crossoverEnabled, 0);
        auto out7 = f.output (7);
        f.clipboard.setOutputValueTree (out7);
        auto rc7 = f.roomCorrection (7);
        f.clipboard.setRoomCorrectionValueTree (rc7);
        f.undoManagers->deviceUpdate (f.device.getDevice());
        f.bindGroups();

        f.panel.applyCopiedState (&f.row ("FRONTS"), c.section);

        EXPECT_DOUBLE_EQ ((double) valueOf (f.output (3), IDs::trim), c.trim ? -4.0 : 0.0);
        EXPECT_DOUBLE_EQ ((double) valueOf (f.output (3), IDs::delay), c.delay ? 3.0 : 0.0);
        EXPECT_EQ ((int) valueOf (f.output (3), IDs::delayEnabled), c.delay ? 1 : 0);
        EXPECT_DOUBLE_EQ ((double) valueOf (f.roomCorrection (3), IDs::crossover), c.crossover ? 120.0 : 80.0);
        EXPECT_EQ ((int) valueOf (f.roomCorrection (3), IDs::crossoverEnabled), c.crossover ? 1 : 0);
    }
}

TEST (GroupsPanel, RightClickOnARowOpensItsMenuAndALateAnswerIsIgnored)
{
    GroupsFixture f;
    f.bindGroups();
    auto& row = *f.panel.getRows()[1];
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);

    std::vector<std::function<void (int)>> answers;
    juce::StringArray items;
    // showMenu is replaced so that no popup appears; the test records the menu's item texts and
    // keeps each answer callback to call later.
    f.panel.showMenu = [&] (const juce::PopupMenu& menu, std::function<void (int)> answer)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            items.add (it.getItem().text);
        answers.push_back (std::move (answer));
    };

    auto& label = row.getLabel();
    f.panel.mouseDown (
        makeMouseEvent (label, {5.0f, 5.0f}, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)));
    EXPECT_TRUE (answers.empty()) << "a left click opens nothing";
    f.panel.mouseDown (makeMouseEvent (f.panel, {5.0f, 5.0f}, right));
    EXPECT_TRUE (answers.empty()) << "nor does a click beside the rows";

    f.panel.mouseDown (makeMouseEvent (label, {5.0f, 5.0f}, right));
    ASSERT_EQ (answers.size(), 1u);
    EXPECT_EQ (items.joinIntoString (","), "PASTE TO GROUP,ALL,EQ,TRIM,DELAY,CROSSOVER");

    // The answer pastes into the row the menu was opened on (SIDES: outputs 5 to 10).
    auto out7 = f.output (7);
    setValue (out7, IDs::trim, -2.0);
    f.clipboard.setOutputValueTree (out7);
    // The first answer with TRIM pastes the clipboard's -2 into SIDES members such as output 5;
    // output 1 lies outside SIDES and keeps 0.
    answers[0](SpeakerSetup::TRIM);
    EXPECT_DOUBLE_EQ ((double) valueOf (f.output (5), IDs::trim), -2.0);
    EXPECT_DOUBLE_EQ ((double) valueOf (f.output (1), IDs::trim), 0.0);

    // Right-clicking the row itself opens a menu too. The rows are then rebuilt by binding again,
    // so this second answer finds its row gone, and output 5 keeps -2 although the clipboard now
    // holds -1.
    f.panel.mouseDown (makeMouseEvent (row, {5.0f, 5.0f}, right));
    ASSERT_EQ (answers.size(), 2u);
    setValue (out7, IDs::trim, -1.0);
    f.clipboard.setOutputValueTree (out7);
    f.bindGroups();
    answers[1](SpeakerSetup::TRIM);
    EXPECT_DOUBLE_EQ ((double) valueOf (f.output (5), IDs::trim), -2.0) << "the row is gone";

    // An answer for a row that a device update replaced reaches nothing.
    setValue (f.output (5), IDs::trim, 2.0);
    juce::Component::SafePointer<GroupControlComponent> old (f.panel.getRows()[1].get());
    f.bindGroups();
    // The SafePointer's row was replaced by rebinding, so the answer pastes nothing. An answer of
    // 0, the result a dismissed JUCE popup menu gives, writes nothing even for a live row.
    GroupsPanel::pasteMenuAnswered (&f.panel, old, SpeakerSetup::TRIM);
    EXPECT_DOUBLE_EQ ((double) valueOf (f.output (5), IDs::trim), 2.0);
    GroupsPanel::pasteMenuAnswered (&f.panel, f.panel.getRows()[1].get(), 0);
    EXPECT_DOUBLE_EQ ((double) valueOf (f.output (5), IDs::trim), 2.0);
}
