/*
 * Tests the drag helper that moves a component by its centre within a rectangle, and the text
 * filter that holds a profile name to the value model found in a profiles tree. The drag test
 * feeds synthetic mouse events through one dragger, so each step starts where the previous step
 * left the handle. The filter tests build their model through a service in a shared fixture. They
 * then either call the filter directly or let a TextEditor call it on insertion, so both the
 * filtered text and the editor's final text are checked.
 */
#include "model/IDs.h"
#include "ui/PositionComponentDragger.h"
#include "ui/ProfileNameTextEditorFilter.h"
#include "values/LookupTableValueModelFactory.h"
#include "values/RangeValueModelFactory.h"

#include <gtest/gtest.h>

using namespace shared;

namespace
{
// Builds an event from the main mouse source in the component's own coordinates, with the
// component as both event component and originator, one click, and zero pressure, rotation and
// tilt; each drag step moves the handle by position minus downAt.
juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position, juce::Point<float> downAt)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return {source, position, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component, now, downAt, now, 1, false};
}

// Builds a profiles tree whose second slot holds the name param, which points at a range model
// limited to 31 characters from upper case, space, digits and '-'; the empty first slot makes the
// filter look past it.
struct ProfilesFixture
{
    ProfilesFixture()
    {
        factory.addStrategy (std::make_shared<RangeValueModelFactory>());
        juce::ValueTree entry (IDs::key);
        entry.setProperty (IDs::min, 1, nullptr);
        entry.setProperty (IDs::max, 31, nullptr);
        entry.setProperty (IDs::defaultValue, "NEW PROFILE", nullptr);
        entry.setProperty (IDs::validChars, " ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-", nullptr);
        juce::ValueTree vm (IDs::vm);
        vm.setProperty (IDs::type, IDs::range, nullptr);
        vm.appendChild (entry, nullptr);
        // The model's id is what the name param stores as its key below, linking the tree to the
        // service.
        auto model = service->createValueModel (vm);

        juce::ValueTree slot (IDs::Profile);
        juce::ValueTree holder (IDs::State);
        holder.appendChild (juce::ValueTree (IDs::param)
                                .setProperty (IDs::name, IDs::ProfileName, nullptr)
                                .setProperty (IDs::key, model->vmId, nullptr),
                            nullptr);
        slot.appendChild (holder, nullptr);
        profiles.appendChild (juce::ValueTree (IDs::Profile), nullptr); // a slot without a name param
        profiles.appendChild (slot, nullptr);
    }

    ValueModelFactory factory;
    // Declared after factory, so the factory already exists when the service is made, since
    // members initialise in declaration order.
    std::shared_ptr<ValueModelService> service = ValueModelService::make (factory);
    juce::ValueTree profiles{IDs::Profiles};
};
} // namespace

TEST (PositionComponentDragger, ClampsTheCentreToTheArea)
{
    juce::Component parent, handle;
    parent.setBounds (0, 0, 400, 300);
    parent.addAndMakeVisible (handle);
    handle.setBounds (90, 90, 20, 20); // centre (100, 100)

    ui::PositionConstrainer area;
    // Centres may range over x 50 to 250 and y 50 to 150.
    area.setConstraints ({50, 50, 200, 100});
    ui::PositionComponentDragger dragger;

    dragger.startDraggingComponent (&handle, mouseEvent (handle, {10, 10}, {10, 10}));
    // A step of (510,10) minus (10,10) puts the centre at (600,100), so x is held at 250.
    dragger.dragComponent (&handle, mouseEvent (handle, {510, 10}, {10, 10}), &area);
    EXPECT_EQ (handle.getBounds().getCentre(), juce::Point<int> (250, 100)); // right edge reached

    // From the current centre (250,100), the step of (-510,-510) overshoots both minimums, so the
    // centre is held at the top-left corner.
    dragger.dragComponent (&handle, mouseEvent (handle, {-500, -500}, {10, 10}), &area);
    EXPECT_EQ (handle.getBounds().getCentre(), juce::Point<int> (50, 50));

    // The step (-30,20) from (50,50) gives (20,70), which lies outside the area because no
    // constrainer is passed.
    dragger.dragComponent (&handle, mouseEvent (handle, {-20, 30}, {10, 10}), nullptr);
    EXPECT_EQ (handle.getBounds().getCentre(), juce::Point<int> (20, 70)); // free without a constrainer

    // Setting a centre directly also goes through the constrainer: (0,400) is held to (50,150).
    area.setCentrePositionForComponnent (&handle, {0, 400});
    EXPECT_EQ (handle.getBounds().getCentre(), juce::Point<int> (50, 150));

    // Passes a null component; the test only needs the call to return.
    dragger.dragComponent (nullptr, mouseEvent (handle, {1, 1}, {1, 1}), &area);
}

TEST (ProfileNameTextEditorFilter, UpperCasesAndHoldsToTheModel)
{
    ProfilesFixture fixture;
    ui::ProfileNameTextEditorFilter filter (fixture.profiles, fixture.service);
    juce::TextEditor editor;

    // Lower case is upper-cased, and '!' is dropped because it is not among the valid characters.
    EXPECT_EQ (filter.filterNewText (editor, "room a!"), "ROOM A");

    editor.setText (juce::String::repeatedString ("A", 30), false);
    // 30 of the 31 characters are used, so only one of the two new characters fits.
    EXPECT_EQ (filter.filterNewText (editor, "bc"), "B");

    editor.setText (juce::String::repeatedString ("A", 31), false);
    EXPECT_EQ (filter.filterNewText (editor, "x"), "");

    editor.setText ({}, false);
    const auto pasted = juce::String::repeatedString ("abcd", 10);
    // Only the first 31 of the 40 pasted characters survive, upper-cased.
    EXPECT_EQ (filter.filterNewText (editor, pasted), pasted.substring (0, 31).toUpperCase());

    // Text already too long (set around the filter) is cut back and nothing is inserted.
    editor.setText (juce::String::repeatedString ("b", 35), false);
    EXPECT_EQ (filter.filterNewText (editor, "c"), "");
    // The filter also rewrites the editor's existing text, cutting it to 31 characters and
    // upper-casing it.
    EXPECT_EQ (editor.getText(), juce::String::repeatedString ("B", 31));
}

TEST (ProfileNameTextEditorFilter, TextThatReplacesASelectionIsHeldToTheLimitAfterTheReplacement)
{
    ProfilesFixture fixture;
    ui::ProfileNameTextEditorFilter filter (fixture.profiles, fixture.service);
    // Returns n upper-case A's, used for text that the insertion leaves unchanged.
    const auto a = [] (int n) { return juce::String::repeatedString ("A", n); };

    struct Case
    {
        juce::String text;
        juce::Range<int> selection;
        juce::String input;
        juce::String result;
    };

    // The limit counts the text left after the selection is removed: with a(35) and 10 selected,
    // 25 remain, so 6 characters of the input fit.
    for (const auto& c : {
             // All selected, a new name typed or pasted over it.
             Case{a (26), {0, 26}, "rename me", "RENAME ME"},
             Case{a (29), {0, 29}, "my new long profile name", "MY NEW LONG PROFILE NAME"},
             Case{a (31), {0, 31}, a (40), a (31)},
             // Part selected: the rest stays and the input fills up to the limit.
             Case{a (31), {28, 31}, "xyz!", a (28) + "XYZ"},
             Case{a (31), {0, 5}, "bbbbbbbb", "BBBBB" + a (26)},
             Case{"ROOM", {1, 3}, "ea", "REAM"},
             // Nothing selected: only what is left below the limit.
             Case{a (31), {31, 31}, "x", a (31)},
             Case{a (29), {29, 29}, "xyz", a (29) + "XY"},
             // Too long around the filter: the selection may bring the rest within the limit.
             Case{a (35), {0, 10}, "bcdefghijk", "BCDEFG" + a (25)},
         })
    {
        SCOPED_TRACE (c.text + " " + c.input);
        juce::TextEditor editor;
        editor.setText (c.text, false);
        // Installed after setText, so the starting text bypasses the filter and may exceed the
        // limit.
        editor.setInputFilter (&filter, false);
        editor.setHighlightedRegion (c.selection);
        editor.insertTextAtCaret (c.input);
        EXPECT_EQ (editor.getText(), c.result);
    }
}

TEST (ProfileNameTextEditorFilter, WithoutAModelEverythingPasses)
{
    ProfilesFixture fixture;
    juce::TextEditor editor;

    ui::ProfileNameTextEditorFilter notProfiles (juce::ValueTree (IDs::State), fixture.service);
    // This is not a profiles tree, so no model is found and the text passes unchanged, lower case
    // and '!' included.
    EXPECT_EQ (notProfiles.filterNewText (editor, "any text!"), "any text!");

    juce::ValueTree unnamed (IDs::Profiles);
    unnamed.appendChild (juce::ValueTree (IDs::Profile), nullptr);
    // A Profile without a name param also yields no model.
    ui::ProfileNameTextEditorFilter noParam (unnamed, fixture.service);
    EXPECT_EQ (noParam.filterNewText (editor, "lower"), "lower");
}
