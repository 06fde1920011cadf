// The per-output DSP models: which parameters they register, which bands the room-correction
// model keeps, and how writes, defaults and undo reach the device tree.

#include "dspmodels/DspParameterModel.h"
#include "dspmodels/OutputParameterModel.h"
#include "model/IDs.h"
#include "testing/gui/EqTestChannel.h"
#include "testing/gui/FixtureValueModels.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
namespace IDs = shared::IDs;
using corvane::test::EqTestChannel;
using corvane::test::FixtureValueModels;
using corvane::test::TestDevice;

/** A `param` node as the device tree holds one. */
juce::ValueTree makeParam (const juce::String& name, const juce::var& value, const juce::var& key)
{
    // All three properties are set with a null undo manager, so building a node records nothing on
    // any undo stack. The key is the number the service is asked for a value model; a key without
    // one, like 999 below, leaves the parameter unwritable.
    juce::ValueTree node (IDs::param);
    node.setProperty (IDs::name, name, nullptr);
    node.setProperty (IDs::value, value, nullptr);
    node.setProperty (IDs::key, key, nullptr);
    return node;
}

/** A flagship for its value-model service, with two small range models of our own: 901 is 0 to
    10 (default 5), 902 is 0 to 100 without a default. */
struct ModelFixture
{
    // Both range models are created on the device's service before any band model exists, so a
    // parameter keyed 901 or 902 finds its model at registration. Each case builds a fresh
    // fixture, which keeps registrations from carrying over between cases.
    ModelFixture()
    {
        auto service = device.getService();
        service->createValueModel (FixtureValueModels::createRangeDescription (901, {"f", 0, 10, 5, 1, {}, {}, {}}));
        service->createValueModel (FixtureValueModels::createRangeDescription (902, {"f", 0, 100, {}, 1, {}, {}, {}}));
    }

    /** A band model over nothing, to which tests register parameters by hand. */
    std::unique_ptr<BandParameterModel> emptyModel (juce::UndoManager* undo = nullptr)
    {
        // The band model gets an invalid tree and index 0, so it finds nothing of its own. Every
        // parameter a test uses therefore comes from an explicit registerParameter call, and undo
        // defaults to none.
        return std::make_unique<BandParameterModel> (juce::ValueTree(), device.getService(), 0, undo);
    }

    TestDevice device;
};

TEST (DspParameterModel, RegistrationFollowsPresenceAndEditable)
{
    struct Case
    {
        const char* what;
        std::function<void (juce::ValueTree&)> edit;
        bool registered;
    };

    // Only a boolean false in editable, or a node under another name, keeps "G" out. Integer 0 and
    // the text "false" are expected to register just like a plain node.
    const Case cases[] = {
        {"plain", [] (juce::ValueTree&) {}, true},
        {"absent", [] (juce::ValueTree& p) { p.setProperty (IDs::name, "other", nullptr); }, false},
        {"editable false", [] (juce::ValueTree& p) { p.setProperty (IDs::editable, false, nullptr); }, false},
        {"editable true", [] (juce::ValueTree& p) { p.setProperty (IDs::editable, true, nullptr); }, true},
        {"editable 0", [] (juce::ValueTree& p) { p.setProperty (IDs::editable, 0, nullptr); }, true},
        {"editable text", [] (juce::ValueTree& p) { p.setProperty (IDs::editable, "false", nullptr); }, true},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ModelFixture fixture;
        juce::ValueTree channel (IDs::Channel);
        auto param = makeParam ("G", 1, 901);
        // The edit runs before the node joins the channel and before registration, so registration
        // sees the edited node.
        c.edit (param);
        channel.appendChild (param, nullptr);

        auto model = fixture.emptyModel();
        model->registerParameter ("G", channel, fixture.device.getService());
        EXPECT_EQ (model->isRegistered ("G"), c.registered);

        // When "G" is registered, the write of 7 lands and the default then resets it to 5: the
        // node has no defaultValue, so model 901's default is used. When it is not registered,
        // both calls are ignored and the value keeps its 1.
        model->setParameter ("G", 7);
        model->setDefaultParameter ("G");
        EXPECT_EQ ((int) param[IDs::value], c.registered ? 5 : 1);
    }
}

TEST (DspParameterModel, DuplicateNamesKeepTheFirstListenerAndModelButTheLatestNode)
{
    ModelFixture fixture;
    juce::ValueTree first (IDs::Channel), second (IDs::Channel);
    auto firstParam = makeParam ("G", 1, 901);
    auto secondParam = makeParam ("G", 1, 902);
    secondParam.setProperty (IDs::defaultValue, 50, nullptr);
    first.appendChild (firstParam, nullptr);
    second.appendChild (secondParam, nullptr);

    auto model = fixture.emptyModel();
    model->registerParameter ("G", first, fixture.device.getService());
    // The second registration comes from another tree, keyed to 902 and with a default of 50. It
    // does not replace the first registration's value model or write target, but it does replace
    // the node that defaults are read from.
    model->registerParameter ("G", second, fixture.device.getService());

    // Writes go to the first node through the first value model (0 to 10)...
    model->setParameter ("G", 50);
    // 50 is clamped by model 901's range of 0 to 10; model 902 would have kept it as 50.
    EXPECT_EQ ((int) firstParam[IDs::value], 10);
    EXPECT_EQ ((int) secondParam[IDs::value], 1);

    // ...while the default comes from the latest node.
    firstParam.setProperty (IDs::value, 2, nullptr);
    // The second node's 50 passes through the first model's range and lands on the first node as
    // 10. The first node has no defaultValue, so reading from it would have given 901's default of
    // 5.
    model->setDefaultParameter ("G");
    EXPECT_EQ ((int) firstParam[IDs::value], 10);

    // Within one tree the depth-first search takes the last match.
    juce::ValueTree nested (IDs::Channel), inner (IDs::Band);
    // Both nodes are named "F": outer is a direct child, while deeper sits one level down, in a
    // Band appended after it.
    auto outer = makeParam ("F", 0, 901), deeper = makeParam ("F", 0, 901);
    nested.appendChild (outer, nullptr);
    inner.appendChild (deeper, nullptr);
    nested.appendChild (inner, nullptr);
    auto other = fixture.emptyModel();
    other->registerParameter ("F", nested, fixture.device.getService());
    // Only deeper receives the 3, which shows that registration kept the last match of its
    // depth-first walk.
    other->setParameter ("F", 3);
    EXPECT_EQ ((int) outer[IDs::value], 0);
    EXPECT_EQ ((int) deeper[IDs::value], 3);
}

TEST (DspParameterModel, KeepsUserBandsAndTheFirstShelfOfEachKindBeyondTheLimit)
{
    struct Case
    {
        const char* what;
        std::function<void (EqTestChannel&)> edit;
        std::vector<int> indices;
    };

    // Builds the inclusive run from..to and appends tail, so nesting composes lists with gaps. For
    // example, range (0, 2, range (4, 15, {16, 18})) gives 0, 1, 2, 4 to 15, 16, 18.
    auto range = [] (int from, int to, std::vector<int> tail = {})
    {
        std::vector<int> result;
        for (int i = from; i <= to; ++i)
            result.push_back (i);
        result.insert (result.end(), tail.begin(), tail.end());
        return result;
    };

    // Returns an edit that writes the limit onto the room-correction node as a var, so text and
    // non-numeric values can be tried as well as numbers.
    auto setLimit = [] (const juce::var& limit)
    { return [limit] (EqTestChannel& eq) { eq.roomCorrection.setProperty (IDs::maxNumFilterBands, limit, nullptr); }; };

    // A missing limit behaves as 16, and a limit of 100 keeps all twenty slots, 17 and 19
    // included. A limit of 0, a negative one or non-numeric text keeps no user band but still
    // keeps 16 and 18, while the text "12" reads as 12. A band whose index is missing or -1 drops
    // out and leaves a gap. The text "3" still counts as index 3, and words read as index 0, so a
    // second 0 appears. Without its T parameter band 16 is dropped, and 17 takes its place.
    const Case cases[] = {
        {"limit 16", [] (EqTestChannel&) {}, range (0, 15, {16, 18})},
        {"no maxFBands", [] (EqTestChannel& eq) { eq.roomCorrection.removeProperty (IDs::maxNumFilterBands, nullptr); },
         range (0, 15, {16, 18})},
        {"limit 0", setLimit (0), {16, 18}},
        {"limit -3", setLimit (-3), {16, 18}},
        {"limit 100", setLimit (100), range (0, 19)},
        {"limit as text", setLimit ("12"), range (0, 11, {16, 18})},
        {"limit as words", setLimit ("many"), {16, 18}},
        {"a band without index", [] (EqTestChannel& eq) { eq.band (3).removeProperty (IDs::index, nullptr); },
         range (0, 2, range (4, 15, {16, 18}))},
        {"a band at -1", [] (EqTestChannel& eq) { eq.band (3).setProperty (IDs::index, -1, nullptr); },
         range (0, 2, range (4, 15, {16, 18}))},
        {"an index as text", [] (EqTestChannel& eq) { eq.band (3).setProperty (IDs::index, "3", nullptr); },
         range (0, 15, {16, 18})},
        {"an index as words", [] (EqTestChannel& eq) { eq.band (3).setProperty (IDs::index, "third", nullptr); },
         range (0, 2, range (0, 0, range (4, 15, {16, 18})))},
        {"band 16 without T",
         [] (EqTestChannel& eq) { eq.band (16).removeChild (eq.param (16, IDs::filterType), nullptr); },
         range (0, 15, {17, 18})},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EqTestChannel eq;
        // Sixteen identical user bands of type 8 come first, then four higher slots of different
        // types. Each case's edit runs afterwards, so it overrides this setup.
        for (int i = 0; i < 16; ++i)
            eq.setBand (i, 8, 1000);
        eq.setBand (16, 5, 100);
        eq.setBand (17, 4, 100);
        eq.setBand (18, 7, 8000);
        eq.setBand (19, 11, 8000);
        c.edit (eq);

        // The model is built after the edit. Its positions run from 0 to getNumBands() - 1 over
        // the kept bands, and getIndex gives each one's device index.
        DspParameterModel model (eq.channel, eq.service(), nullptr);
        std::vector<int> indices;
        for (size_t i = 0; i < model.getNumBands(); ++i)
            indices.push_back (model.getBandParameterModel ((int) i)->getIndex());

        EXPECT_EQ (indices, c.indices);
        // Lookups at -1 and at getNumBands() are both outside the kept bands and must give
        // nullptr.
        EXPECT_EQ (model.getBandParameterModel (-1), nullptr);
        EXPECT_EQ (model.getBandParameterModel ((int) model.getNumBands()), nullptr);
    }
}

TEST (DspParameterModel, ChannelOutsideRoomCorrectionUsesSixteenBandsAndReadsTypes)
{
    EqTestChannel eq;
    eq.setUnusedWithShelves (5, 7);
    // The copy has no parent, so no room-correction node above it can supply a limit, and the
    // default of sixteen user slots applies.
    auto detached = eq.channel.createCopy();
    DspParameterModel model (detached, eq.service(), nullptr);

    // 18 is the sixteen user slots plus the slots at indices 16 and 18. Because 17 is left out,
    // model position 17 holds device index 18.
    ASSERT_EQ (model.getNumBands(), 18u);
    EXPECT_EQ (model.getBandParameterModel (0)->getType(), 11);
    EXPECT_EQ (model.getBandParameterModel (16)->getType(), 5);
    EXPECT_EQ (model.getBandParameterModel (17)->getIndex(), 18);
    EXPECT_EQ (model.getBandParameterModel (17)->getType(), 7);

    // An invalid channel gives no parameters and no bands.
    DspParameterModel empty (juce::ValueTree(), eq.service(), nullptr);
    EXPECT_EQ (empty.getNumBands(), 0u);
    EXPECT_TRUE (empty.getCoeffMode());
}

TEST (DspParameterModel, CoefficientModeReadsAnEditableCoefMdOnly)
{
    struct Case
    {
        const char* what;
        std::function<void (juce::ValueTree&)> edit;
        bool expected;
    };

    // The answer is true whenever the node is missing or not editable. Only an editable node with
    // value 0 gives false.
    const Case cases[] = {
        {"absent", [] (juce::ValueTree& p) { p.getParent().removeChild (p, nullptr); }, true},
        {"not editable", [] (juce::ValueTree& p) { p.setProperty (IDs::editable, false, nullptr); }, true},
        {"off", [] (juce::ValueTree& p) { p.setProperty (IDs::value, 0, nullptr); }, false},
        {"on", [] (juce::ValueTree& p) { p.setProperty (IDs::value, 1, nullptr); }, true},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EqTestChannel eq;
        auto param = shared::ValueTreeHelpers::getParameter (eq.channel, IDs::coefficientMode, false);
        // The "absent" case detaches the node from its parent before the model is built, so the
        // model never sees it.
        c.edit (param);
        DspParameterModel model (eq.channel, eq.service(), nullptr);
        EXPECT_EQ (model.getCoeffMode(), c.expected);
    }

    // The answer follows the node after construction.
    EqTestChannel eq;
    DspParameterModel model (eq.channel, eq.service(), nullptr);
    // The fixture channel's coefficient-mode value starts at 0, so the model starts out false.
    EXPECT_FALSE (model.getCoeffMode());
    // Only the node changes here, yet the model then answers true without being rebuilt.
    // getCoeffMode therefore reflects the node's current value, not its value at construction.
    shared::ValueTreeHelpers::getParameter (eq.channel, IDs::coefficientMode, false)
        .setProperty (IDs::value, 1, nullptr);
    EXPECT_TRUE (model.getCoeffMode());
}

TEST (DspParameterModel, WritesAreConstrainedAndUndoneAsOneBatch)
{
    EqTestChannel eq;
    // A JUCE undo manager keeping up to 30000 units and at least 30 transactions, shared by every
    // write below that is given it.
    juce::UndoManager undo (30000, 30);
    DspParameterModel model (eq.channel, eq.service(), &undo);
    auto crossover = TestDevice::findParam (eq.channel, IDs::crossover);
    ASSERT_EQ ((int) crossover[IDs::value], 100);

    // "X" runs from 30 to 500 Hz, a band's gain from -12 to 12 dB in steps of 0.1.
    undo.beginNewTransaction();
    // 1000 is above X's top of 500 Hz and lands as 500.
    model.setParameter (IDs::crossover, 1000);
    auto* band = model.getBandParameterModel (2);
    // 20 dB is clamped to 12 here, and on the next line the frequency model raises 5 Hz to 20.
    band->setParameter (IDs::gain, 20.0);
    band->setParameter (IDs::freq, 5.0);
    // An unknown name is ignored, writing nothing and failing nothing.
    model.setParameter ("unknown", 1);

    EXPECT_EQ ((int) crossover[IDs::value], 500);
    EXPECT_DOUBLE_EQ ((double) eq.param (2, IDs::gain)[IDs::value], 12.0);
    EXPECT_EQ ((int) eq.param (2, IDs::freq)[IDs::value], 20);

    ASSERT_TRUE (undo.canUndo());
    // The one undo restores the crossover to 100 and the gain to 0. canUndo then being false shows
    // that all the writes shared one transaction.
    undo.undo();
    EXPECT_EQ ((int) crossover[IDs::value], 100);
    EXPECT_DOUBLE_EQ ((double) eq.param (2, IDs::gain)[IDs::value], 0.0);
    EXPECT_FALSE (undo.canUndo());

    // The output channel's model over the flagship's first speaker; a null undo manager writes
    // without undo.
    auto output = TestDevice::findIndexed (eq.device.getSection (IDs::Outputs), IDs::Channel, 1);
    OutputParameterModel outputModel (output, eq.service(), nullptr);
    // With a null undo manager, -40 dB is clamped to -12 and 3.456 is snapped to 3.46. Nothing
    // reaches the shared undo stack.
    outputModel.setParameter (IDs::trim, -40.0);
    outputModel.setParameter (IDs::delay, 3.456);
    EXPECT_DOUBLE_EQ ((double) TestDevice::findParam (output, IDs::trim)[IDs::value], -12.0);
    EXPECT_NEAR ((double) TestDevice::findParam (output, IDs::delay)[IDs::value], 3.46, 1e-9);
    EXPECT_FALSE (undo.canUndo());

    // A parameter whose key has no value model is never written.
    ModelFixture fixture;
    juce::ValueTree channel (IDs::Channel);
    // Key 999 has no value model on the service.
    auto unmodelled = makeParam ("G", 1, 999);
    channel.appendChild (unmodelled, nullptr);
    auto bare = fixture.emptyModel (&undo);
    bare->registerParameter ("G", channel, fixture.device.getService());
    std::shared_ptr<shared::ValueModel> found;
    EXPECT_FALSE (bare->getValueModel ("G", found));
    // Neither the write nor the default changes the value, even with an undo manager supplied.
    bare->setParameter ("G", 5);
    bare->setDefaultParameter ("G");
    EXPECT_EQ ((int) unmodelled[IDs::value], 1);
}

TEST (DspParameterModel, DefaultsComeFromTheNodeThenTheModelElseNothingIsWritten)
{
    struct Case
    {
        const char* what;
        juce::var key, nodeDefault, start;
        double expected;
    };

    // The node's defaultValue wins over model 901's 5, but it still passes through the model's
    // range (40 becomes 10) and conversion (the text "7" becomes 7). With no node default, the
    // model's 5 is used. With neither, as for 902, nothing is written and the start value of 42
    // stays.
    const Case cases[] = {
        {"node default", 901, 3, 9, 3.0},
        {"node default out of range", 901, 40, 9, 10.0},
        {"node default of another type", 901, "7", 9, 7.0},
        {"model default", 901, {}, 9, 5.0},
        {"neither", 902, {}, 42, 42.0},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ModelFixture fixture;
        juce::ValueTree channel (IDs::Channel);
        auto param = makeParam ("G", c.start, c.key);
        // A void nodeDefault leaves the defaultValue property unset on the node.
        if (!c.nodeDefault.isVoid())
            param.setProperty (IDs::defaultValue, c.nodeDefault, nullptr);
        channel.appendChild (param, nullptr);

        auto model = fixture.emptyModel();
        model->registerParameter ("G", channel, fixture.device.getService());
        model->setDefaultParameter ("G");
        EXPECT_DOUBLE_EQ ((double) param[IDs::value], c.expected);
    }

    // On the flagship: a band's frequency goes to its node's default, its gain to the model's;
    // "DlyOn" (a lookup without a default) stays as it is.
    EqTestChannel eq;
    // Band 4 is moved to 3000 Hz and +6 dB, so both defaults show up as changes.
    eq.setBand (4, 8, 3000, 6.0);
    DspParameterModel model (eq.channel, eq.service(), nullptr);
    model.getBandParameterModel (4)->setDefaultParameter (IDs::freq);
    model.getBandParameterModel (4)->setDefaultParameter (IDs::gain);
    // 800 comes from the fixture's default on the freq node, and 0 dB from the gain model's
    // default.
    EXPECT_EQ ((int) eq.param (4, IDs::freq)[IDs::value], 800);
    EXPECT_DOUBLE_EQ ((double) eq.param (4, IDs::gain)[IDs::value], 0.0);

    auto output = TestDevice::findIndexed (eq.device.getSection (IDs::Outputs), IDs::Channel, 1);
    OutputParameterModel outputModel (output, eq.service(), nullptr);
    // delayEnabled's model is a lookup without a default, so the fixture's value of 1 stays.
    outputModel.setDefaultParameter (IDs::delayEnabled);
    EXPECT_EQ ((int) TestDevice::findParam (output, IDs::delayEnabled)[IDs::value], 1);
}
} // namespace
