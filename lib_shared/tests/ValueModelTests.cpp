/*
 * Tests the range and lookup value models, the factory that picks a strategy by a description's
 * type, the service that assigns ids and publishes descriptions, and the helper that builds lookup
 * descriptions. A description is a ValueTree of type vm carrying a type and a valType, with one
 * key child per entry. The helpers below build these trees, so each test states only the numbers
 * that matter. Models are created from the trees by the factory or the service, then probed
 * through constrain and their range, step, skew and state-count accessors.
 */
#include "model/IDs.h"
#include "values/LookupTableValueModel.h"
#include "values/LookupTableValueModelFactory.h"
#include "values/RangeValueModel.h"
#include "values/RangeValueModelFactory.h"
#include "values/ValueModelHelpers.h"
#include "values/ValueModelService.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace shared;

namespace
{
// Builds a range description with one key entry. Optional properties left void are not written,
// which lets the tests see the models' defaults, and every entry gets the unit dB.
juce::ValueTree rangeVm (const juce::var& min, const juce::var& max, const juce::var& def,
                         const juce::var& interval = {}, const juce::var& skew = {}, const juce::var& validChars = {},
                         const juce::String& valType = "f")
{
    juce::ValueTree entry (IDs::key);
    entry.setProperty (IDs::min, min, nullptr);
    entry.setProperty (IDs::max, max, nullptr);
    entry.setProperty (IDs::defaultValue, def, nullptr);

    if (!interval.isVoid())
        entry.setProperty (IDs::interval, interval, nullptr);

    if (!skew.isVoid())
        entry.setProperty (IDs::skew, skew, nullptr);

    if (!validChars.isVoid())
        entry.setProperty (IDs::validChars, validChars, nullptr);

    entry.setProperty (IDs::displayUnit, "dB", nullptr);

    juce::ValueTree vm (IDs::vm);
    vm.setProperty (IDs::type, IDs::range, nullptr);
    vm.setProperty (IDs::valType, valType, nullptr);
    vm.appendChild (entry, nullptr);
    return vm;
}

// Builds a lookup description with one key entry per value, in the given order, each named after
// its value.
juce::ValueTree lookupVm (std::initializer_list<int> entries)
{
    juce::ValueTree vm (IDs::vm);
    vm.setProperty (IDs::type, IDs::lookup, nullptr);
    vm.setProperty (IDs::valType, "i", nullptr);

    for (auto value : entries)
    {
        juce::ValueTree entry (IDs::key);
        entry.setProperty (IDs::value, value, nullptr);
        entry.setProperty (IDs::name, juce::String (value) + " units", nullptr);
        vm.appendChild (entry, nullptr);
    }

    return vm;
}

// Registers both strategies so either description type can be created.
struct Factories
{
    Factories()
    {
        factory.addStrategy (std::make_shared<RangeValueModelFactory>());
        factory.addStrategy (std::make_shared<LookupTableValueModelFactory>());
    }

    ValueModelFactory factory;
};
} // namespace

TEST (RangeValueModel, ConstrainTable)
{
    Factories f;
    // Spans -127 to 6 with step 0.1 and skew 4.
    auto volume = f.factory.create (rangeVm (-127, 6, 0, 0.1, 4));
    auto coarse = f.factory.create (rangeVm (0, 10, 0, 3));
    auto offset = f.factory.create (rangeVm (1, 10, 1, 3));
    auto noStep = f.factory.create (rangeVm (0, 10, 0, 0));
    auto negativeStep = f.factory.create (rangeVm (0, 10, 0, -1));

    struct Case
    {
        ValueModel* model;
        juce::var input;
        double expected;
        bool expectDouble;
    };

    // Snapping rounds to the nearest grid point counted from min. For 3.14159 on volume, (3.14159
    // + 127) / 0.1 is 1301.4, so 1301 steps give 3.1. For offset, (5 - 1) / 3 rounds to 1, giving
    // 4. Infinity is held at the max and NaN at the min, both returned as the stored ints.
    const Case cases[] = {
        {volume.get(), 3.14159, 3.1, true}, // snapped to the 0.1 grid from min
        {volume.get(), 7, 6, false},        // clamped: the stored max itself (an int)
        {volume.get(), -200, -127, false},  // clamped to the stored min
        {coarse.get(), 10, 9, true},        // grid from min before clamping
        {coarse.get(), 4.4, 3, true},
        {offset.get(), 5, 4, true},           // the grid 1, 4, 7, 10 starts at min, not at 0 (which gives 6)
        {noStep.get(), 4.4, 4.4, true},       // no snapping with step 0
        {negativeStep.get(), 4.4, 4.4, true}, // nor with a negative step
        {noStep.get(), 5, 5, false},          // untouched input keeps its own type
        {volume.get(), std::numeric_limits<double>::infinity(), 6, false},
        {volume.get(), std::numeric_limits<double>::quiet_NaN(), -127, false},
    };

    for (const auto& c : cases)
    {
        const auto result = c.model->constrain (c.input);
        EXPECT_NEAR ((double) result, c.expected, 1.0e-9) << c.input.toString();
        // Checks the type as well, because clamped results come back as the stored int bounds
        // while untouched input keeps its own type.
        EXPECT_EQ (result.isDouble(), c.expectDouble) << c.input.toString();
    }
}

TEST (RangeValueModel, TextIsCutThenFilteredAndOtherOperations)
{
    Factories f;
    const juce::String valid (" ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    // A text-valued range: min and max bound the length, the default is text, and valid lists the
    // allowed characters; valType is passed as written.
    auto text = f.factory.create (rangeVm (1, 31, "NEW PROFILE", {}, {}, valid, "N4juce6StringE"));

    // The 42 characters are cut to 31, ending on a '-'; then the three '-' are dropped, leaving
    // 28. Filtering after the cut can therefore end shorter than the max.
    EXPECT_EQ (text->constrain ("ABCDEFGHIJ-BCDEFGHIJ-BCDEFGHIJ-BCDEFGHI").toString(), "ABCDEFGHIJBCDEFGHIJBCDEFGHIJ");
    // Nothing is upper-cased here: lower-case letters are not in valid, so they are removed.
    EXPECT_EQ (text->constrain ("my Room 1").toString(), " R 1");
    EXPECT_EQ (text->getDefault().toString(), "NEW PROFILE");

    // A text range describes a device's field, which counts bytes: the text is cut after its last
    // whole character that fits, in the service and in the client alike.
    auto field = f.factory.create (rangeVm (0, 31, "", {}, {}, {}, "N4juce6StringE"));
    const juce::String accent (juce::CharPointer_UTF8 ("\xc3\x89"));
    const juce::String note (juce::CharPointer_UTF8 ("\xf0\x9f\x8e\xb5"));
    const struct
    {
        juce::String text, kept;
    } cuts[] = {
        {juce::String::repeatedString (accent, 20), juce::String::repeatedString (accent, 15)},
        {"A" + juce::String::repeatedString (accent, 20), "A" + juce::String::repeatedString (accent, 15)},
        {juce::String::repeatedString (note, 10), juce::String::repeatedString (note, 7)},
        {juce::String::repeatedString ("B", 40), juce::String::repeatedString ("B", 31)},
        {juce::String::repeatedString (accent, 15), juce::String::repeatedString (accent, 15)},
    };

    // The kept counts follow the byte limit rather than the character count; the plain B case cuts
    // at 31, and text already within the limit is kept whole.
    for (const auto& c : cuts)
        EXPECT_EQ (field->constrain (c.text).toString(), c.kept) << c.text;

    // A maximum stored as a floating-point number does not shorten text.
    auto floatMax = f.factory.create (rangeVm (0, 3.0, 0));
    // With a max of 3.0, the text keeps all six characters.
    EXPECT_EQ (floatMax->constrain ("abcdef").toString(), "abcdef");

    auto volume = f.factory.create (rangeVm (-127, 6, 0, 0.1, 4));
    EXPECT_EQ ((double) volume->getRange().getStart(), -127.0);
    EXPECT_EQ ((double) volume->getRange().getEnd(), 6.0);
    EXPECT_EQ (volume->getSkewFactor(), 4.0);
    EXPECT_EQ ((double) volume->getInterval(), 0.1);
    // (6 - -127) / 0.1 = 1330 steps.
    EXPECT_EQ (volume->getStateCount(), 1330);
    EXPECT_EQ (volume->displayUnits.toString(), "dB");
    EXPECT_EQ (volume->valType.toString(), "f");

    // 10 / 1 = 10; the next case gives 5 with the default step of 1, and 10 / 4 = 2.5 rounds to 2.
    EXPECT_EQ (f.factory.create (rangeVm (0, 10, 0, 1))->getStateCount(), 10);
    EXPECT_EQ (f.factory.create (rangeVm (0, 5, 0))->getStateCount(), 5);     // no interval: step 1
    EXPECT_EQ (f.factory.create (rangeVm (0, 10, 0, 4))->getStateCount(), 2); // 2.5 rounds to even

    // A model without entries leaves values alone.
    EXPECT_EQ ((int) RangeValueModel::make()->constrain (77), 77);
}

TEST (LookupTableValueModel, ConstrainTable)
{
    Factories f;
    // The entries are ascending. The cases expect the greatest entry not above the input, and the
    // first entry for anything below it.
    auto model = f.factory.create (lookupVm ({0, 26, 42, 58, 60, 62}));

    // 41.9 gives 26 even though 42 is nearer, so this is not a nearest match. The text "59" is
    // read as a number and lands on 58.
    const std::pair<juce::var, int> cases[] = {{30, 26}, {42, 42}, {70, 62}, {-5, 0}, {41.9, 26}, {"59", 58}};

    for (const auto& [input, expected] : cases)
        EXPECT_EQ ((int) model->constrain (input), expected) << input.toString();

    // NaN lands on the first entry, like a value below all entries.
    EXPECT_EQ ((int) model->constrain (std::nan ("")), 0);
    EXPECT_EQ (model->getStateCount(), 6);
    EXPECT_EQ ((int) model->getRange().getEnd(), 62);
    EXPECT_EQ (model->getSkewFactor(), 1.0);
    // A lookup has no step and no default, and its skew stays 1.
    EXPECT_TRUE (model->getInterval().isVoid());
    EXPECT_TRUE (model->getDefault().isVoid());
    EXPECT_EQ (model->names[2].toString(), "42 units");

    // With no entries there is nothing to pick, so the result is void rather than the input,
    // unlike the empty range model.
    EXPECT_TRUE (LookupTableValueModel::make()->constrain (3).isVoid());
}

TEST (ValueModelFactory, UnknownTypeAndReplacedStrategy)
{
    // Counts its calls to show which strategy the factory uses for the range type.
    struct CountingRange : RangeValueModelFactory
    {
        std::shared_ptr<ValueModel> create (const juce::ValueTree& vm) const override
        {
            ++uses;
            return RangeValueModelFactory::create (vm);
        }

        mutable int uses = 0;
    };

    Factories f;
    auto second = std::make_shared<CountingRange>();
    // Added after Factories' own range strategy; the test expects this later strategy to be the
    // one used.
    f.factory.addStrategy (second);

    auto vm = rangeVm (0, 1, 0);
    vm.setProperty (IDs::vmId, 7, nullptr);
    auto model = f.factory.create (vm);
    EXPECT_EQ (second->uses, 1);
    // An explicit vmId in the description is carried onto the model.
    EXPECT_EQ (model->vmId, 7);

    juce::ValueTree unknown (IDs::vm);
    unknown.setProperty (IDs::type, "array", nullptr);
    // A type with no strategy gives nullptr.
    EXPECT_EQ (f.factory.create (unknown), nullptr);
}

TEST (ValueModelService, AutomaticIdsExplicitIdsAndRebuild)
{
    Factories f;
    ValueModelService service (f.factory);

    // Without a vmId, the service assigns ids counting down from std::numeric_limits<int>::max().
    auto a = service.createValueModel (rangeVm (0, 1, 0));
    auto b = service.createValueModel (lookupVm ({0, 1}));
    EXPECT_EQ (a->vmId, 2147483647);
    EXPECT_EQ (b->vmId, 2147483646);
    EXPECT_EQ (service.getValueModel (2147483646), b);
    EXPECT_EQ (service.getValueModel (5), nullptr);

    // Explicit ids do not advance the counter; the same explicit id replaces the model, and both
    // descriptions stay published.
    auto explicitA = rangeVm (0, 1, 0);
    explicitA.setProperty (IDs::vmId, 0, nullptr);
    auto explicitB = lookupVm ({0, 1});
    explicitB.setProperty (IDs::vmId, 0, nullptr);
    service.createValueModel (explicitA);
    auto replacing = service.createValueModel (explicitB);
    EXPECT_EQ (service.getValueModel (0), replacing);
    EXPECT_EQ (service.createValueModel (rangeVm (0, 2, 0))->vmId, 2147483645);
    // Five descriptions: a, b, both explicit-id descriptions and the third automatic one.
    EXPECT_EQ (service.getDescriptions().getNumChildren(), 5);

    // An unknown type yields no model but the description is still published.
    juce::ValueTree unknown (IDs::vm);
    unknown.setProperty (IDs::type, "binary", nullptr);
    EXPECT_EQ (service.createValueModel (unknown), nullptr);
    EXPECT_EQ (service.getDescriptions().getNumChildren(), 6);

    // Removal needs an explicit id.
    service.removeValueModel (2147483647);
    // 2147483647 was assigned automatically, so removing by that id leaves the model in place.
    EXPECT_NE (service.getValueModel (2147483647), nullptr);
    service.removeValueModel (0);
    EXPECT_EQ (service.getValueModel (0), nullptr);
    // Only one description goes, taking the count from 6 to 5.
    EXPECT_EQ (service.getDescriptions().getNumChildren(), 5);

    // A receiving program replays the published tree into a cleared service and gets the same ids.
    auto published = service.getDescriptions().createCopy();
    // Given a model and then cleared, so the replay runs on a service that has been used before.
    ValueModelService mirror (f.factory);
    mirror.createValueModel (rangeVm (5, 6, 5));
    mirror.clearAllValueModels();

    // Each published child is passed as is, still inside published; the checks below expect the
    // ids to come back from the descriptions.
    for (auto vm : published)
        mirror.createValueModel (vm);

    EXPECT_EQ (mirror.getDescriptions().getNumChildren(), 0); // descriptions with a parent stay put
    EXPECT_EQ ((int) mirror.getValueModel (2147483647)->getRange().getEnd(), 1);
    EXPECT_EQ ((int) mirror.getValueModel (2147483645)->getRange().getEnd(), 2);
    EXPECT_NE (mirror.getValueModel (2147483646), nullptr);

    // Holders of the old tree keep it after a clear.
    auto old = mirror.getDescriptions();
    mirror.createValueModel (rangeVm (0, 1, 0));
    mirror.clearAllValueModels();
    // getDescriptions returns a tree handle. Clearing gives the service a new tree instead of
    // emptying the one that old points to.
    EXPECT_EQ (old.getNumChildren(), 1);
    EXPECT_EQ (mirror.getDescriptions().getNumChildren(), 0);
}

TEST (ValueModelHelpers, BuildLookupDescription)
{
    // Each name becomes an entry whose value is its index, and the description gets vmId 12.
    auto vm = ValueModelHelpers::buildLookupVmDescription ({"NONE", "DOLBY"}, 12);
    EXPECT_EQ (vm.getType(), IDs::vm);
    EXPECT_EQ (vm[IDs::type].toString(), "lookup");
    EXPECT_EQ (vm[IDs::valType].toString(), "i");
    EXPECT_EQ ((int) vm[IDs::vmId], 12);
    ASSERT_EQ (vm.getNumChildren(), 2);
    EXPECT_EQ ((int) vm.getChild (1)[IDs::value], 1);
    EXPECT_EQ (vm.getChild (1)[IDs::name].toString(), "DOLBY");

    Factories f;
    auto model = f.factory.create (vm);
    EXPECT_EQ (model->vmId, 12);
    // 7 is above the last value, 1, so it lands on 1.
    EXPECT_EQ ((int) model->constrain (7), 1);
}
