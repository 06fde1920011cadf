/*
 * Tests ParameterModel, which binds a typed value to a param node in a value tree through a
 * ValueModel that constrains it. The service form creates the node, constrains both its own writes
 * and what peers write, and writes the constrained value back. The client form, made by
 * createFromValueTree, follows an existing node and takes peer writes without constraining them or
 * ever writing them back. The fixture builds, from one factory, a float range model from -127 to 6
 * with step 0.1 and an on/off lookup model with values 0 and 1. ChangeRecorder counts the changes
 * that other listeners see, which is how the tests tell whether the model wrote to the tree.
 */
#include "model/IDs.h"
#include "parameters/ParameterModel.h"
#include "parameters/PropertyListener.h"
#include "values/LookupTableValueModelFactory.h"
#include "values/RangeValueModelFactory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace shared;

namespace
{
/** Records the property changes that other listeners of a tree see. */
struct ChangeRecorder : juce::ValueTree::Listener
{
    // Listens from construction until destruction.
    explicit ChangeRecorder (juce::ValueTree t)
        : tree (std::move (t))
    {
        tree.addListener (this);
    }
    ~ChangeRecorder() override { tree.removeListener (this); }

    // Stores the property's value at the time of notification, so a model's rewrite shows up as an
    // extra entry.
    void valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& property) override
    {
        seen.add (changed.getProperty (property));
    }

    juce::ValueTree tree;
    juce::Array<juce::var> seen;
};

struct ParameterModelTest : ::testing::Test
{
    ParameterModelTest()
    {
        // Both strategies must be in place before createValueModel is called, so that the range
        // model and the lookup model can both be built.
        factory.addStrategy (std::make_shared<RangeValueModelFactory>());
        factory.addStrategy (std::make_shared<LookupTableValueModelFactory>());

        juce::ValueTree entry (IDs::key);
        entry.setProperty (IDs::min, -127, nullptr);
        entry.setProperty (IDs::max, 6, nullptr);
        entry.setProperty (IDs::defaultValue, 0, nullptr);
        // The 0.1 interval snaps values to tenths: 3.14159 becomes 3.1 and 1.04 becomes 1.0 in
        // later tests.
        entry.setProperty (IDs::interval, 0.1, nullptr);
        juce::ValueTree vm (IDs::vm);
        vm.setProperty (IDs::type, IDs::range, nullptr);
        vm.setProperty (IDs::valType, "f", nullptr);
        vm.appendChild (entry, nullptr);
        volume = service->createValueModel (vm);

        juce::ValueTree onOff (IDs::vm);
        onOff.setProperty (IDs::type, IDs::lookup, nullptr);
        // vmId 0 is the key that the client-form tests give their int params, so those params are
        // looked up to this lookup model.
        onOff.setProperty (IDs::vmId, 0, nullptr);

        for (int v : {0, 1})
        {
            juce::ValueTree e (IDs::key);
            e.setProperty (IDs::value, v, nullptr);
            onOff.appendChild (e, nullptr);
        }

        toggle = service->createValueModel (onOff);
    }

    ValueModelFactory factory;
    std::shared_ptr<ValueModelService> service = ValueModelService::make (factory);
    std::shared_ptr<ValueModel> volume, toggle;
    juce::ValueTree state{IDs::State};
};

TEST_F (ParameterModelTest, ServiceFormCreatesTheNode)
{
    ParameterModel<float> vol (state, volume, IDs::volume);
    ParameterModel<juce::String> name (state, volume, "name");

    ASSERT_EQ (state.getNumChildren(), 2);
    auto node = state.getChild (0);
    EXPECT_EQ (node.getType(), IDs::param);
    // The created node's properties come in the order value, key, name.
    EXPECT_EQ (node.getPropertyName (0), IDs::value);
    EXPECT_EQ (node.getPropertyName (1), IDs::key);
    EXPECT_EQ (node.getPropertyName (2), IDs::name);
    // A float model stores a double, and a String model stores a string.
    EXPECT_TRUE (node[IDs::value].isDouble());
    EXPECT_EQ ((int) node[IDs::key], volume->vmId);
    EXPECT_EQ (node[IDs::name].toString(), "Vol");
    EXPECT_TRUE (state.getChild (1)[IDs::value].isString());
    EXPECT_EQ (vol.getRange(), juce::Range<float> (-127.0f, 6.0f));
}

TEST_F (ParameterModelTest, NotificationKinds)
{
    ParameterModel<int> mute (state, toggle, IDs::mute);
    ChangeRecorder others (state);
    int calls = 0;
    mute.onChange = [&] (int) { ++calls; };

    struct Step
    {
        int value;
        ParameterModelBase::NotificationType kind;
        int storedAfter;
        int callsAfter;
        int othersNotifiedAfter;
    };

    // Each step gives the value to set, the notification kind, and then the stored value, callback
    // count and count of other listeners' changes expected afterwards.
    const Step steps[] = {
        {0, ParameterModelBase::notifyOnChange, 0, 0, 0}, // unchanged: nothing
        {5, ParameterModelBase::silent, 1, 0, 1},         // constrained to 1, written, no callback
        {1, ParameterModelBase::silent, 1, 0, 1},         // unchanged and silent: nothing
        {1, ParameterModelBase::forced, 1, 1, 1},         // forced: callback even when unchanged
        {0, ParameterModelBase::notifyOnChange, 0, 2, 2},
    };

    for (const auto& s : steps)
    {
        // The stored property and currentValue are checked after every step.
        mute.setValue (s.value, s.kind);
        EXPECT_EQ ((int) mute.parameter[IDs::value], s.storedAfter);
        EXPECT_EQ (mute.currentValue, s.storedAfter);
        EXPECT_EQ (calls, s.callsAfter);
        EXPECT_EQ (others.seen.size(), s.othersNotifiedAfter);
    }

    // Through the base, a value of another type is ignored.
    ParameterModelBase& base = mute;
    base.setValue (juce::String ("1"), ParameterModelBase::forced);
    EXPECT_EQ (calls, 2);
}

TEST_F (ParameterModelTest, FloatIsConstrainedAndStoredAsDouble)
{
    ParameterModel<float> vol (state, volume, IDs::volume);
    float received = 0.0f;
    vol.onChange = [&] (float v) { received = v; };

    vol.setValue (3.14159f, ParameterModelBase::notifyOnChange);
    // 3.14159 snaps to the 0.1 interval, giving 3.1 as a float.
    EXPECT_NEAR (received, 3.1f, 1.0e-6f);
    EXPECT_TRUE (vol.parameter[IDs::value].isDouble());
    // The stored double equals the float widened, not the double 3.1.
    EXPECT_EQ ((double) vol.parameter[IDs::value], (double) received);

    vol.setValue (20.0f, ParameterModelBase::notifyOnChange);
    // 20 is above the maximum of 6 and is clamped to it.
    EXPECT_EQ (received, 6.0f);
}

TEST_F (ParameterModelTest, SetValueGoesThroughTheOwnersUndoManager)
{
    ParameterModel<float> vol (state, volume, IDs::volume);
    juce::UndoManager undo;

    vol.setValue (-3.0f, ParameterModelBase::silent);
    EXPECT_FALSE (undo.canUndo()) << "no undo manager set: nothing to undo";

    // undoManager is read on each write, so setting it now takes effect from the next setValue.
    vol.undoManager = &undo;
    undo.beginNewTransaction();
    vol.setValue (2.0f, ParameterModelBase::silent);
    ASSERT_TRUE (undo.canUndo());
    undo.undo();
    EXPECT_EQ ((double) vol.parameter[IDs::value], -3.0);
}

TEST_F (ParameterModelTest, ClientFormFollowsPeerWritesUnconstrained)
{
    auto node = juce::ValueTree (IDs::param)
                    .setProperty (IDs::value, 2.0, nullptr)
                    .setProperty (IDs::key, volume->vmId, nullptr)
                    .setProperty (IDs::name, IDs::volume, nullptr);
    state.appendChild (node, nullptr);

    auto vol = ParameterModel<float>::createFromValueTree (state, IDs::volume, service);
    // The client form binds the existing node instead of creating one, and finds the value model
    // through the node's key.
    EXPECT_EQ (vol->parameter, node);
    EXPECT_EQ (vol->currentValue, 2.0f);
    EXPECT_EQ (vol->getValueModel(), volume);

    ChangeRecorder others (state);
    juce::Array<float> received;
    vol->onChange = [&] (float v) { received.add (v); };

    // 0.1 is not a float: the model reads it as one, and the node keeps what the peer wrote.
    node.setProperty (IDs::value, 0.1, nullptr);
    // The callback gets 0.1 narrowed to a float, while the node still holds the double 0.1.
    EXPECT_EQ (received.getLast(), 0.1f);
    EXPECT_EQ ((double) node[IDs::value], 0.1);
    EXPECT_EQ (others.seen.size(), 1);

    // An int written by a peer is read as 3.0f, and the one change seen is the peer's own.
    node.setProperty (IDs::value, 3, nullptr);
    EXPECT_EQ (received.getLast(), 3.0f);
    EXPECT_EQ (others.seen.size(), 2);

    // The client does not constrain what the service sent.
    node.setProperty (IDs::value, 50.0, nullptr);
    // 50 is above the range's maximum of 6, yet the client passes it on unchanged.
    EXPECT_EQ (received.getLast(), 50.0f);

    // A removed value stays removed; the model keeps its last value.
    node.removeProperty (IDs::value, nullptr);
    EXPECT_FALSE (node.hasProperty (IDs::value));
    EXPECT_EQ (vol->currentValue, 50.0f);

    // A change on a child of the node does not reach the model.
    juce::ValueTree child (IDs::param);
    node.appendChild (child, nullptr);
    const auto callsBefore = received.size();
    child.setProperty (IDs::value, 1, nullptr);
    EXPECT_EQ (received.size(), callsBefore);

    // A name with no node gives a model over an invalid tree. The forced setValue only shows that
    // such a call returns.
    auto missing = ParameterModel<int>::createFromValueTree (state, "nothing", service);
    EXPECT_FALSE (missing->parameter.isValid());
    missing->setValue (1, ParameterModelBase::forced);
}

TEST_F (ParameterModelTest, ClientFormNeverWritesBackWhatItReceived)
{
    // A value of another kind than the model's, or one the model reads differently: the client
    // shows its own reading and leaves the node as the service sent it. A write-back would go to
    // the service, and on to the device, as something nobody asked for ("text" into an int as 0).
    struct Case
    {
        const char* model; // "int", "float" or "text"
        juce::var before, received;
        juce::var reading; // the model's value afterwards, as a var
    };

    const juce::var array{juce::Array<juce::var>{1, 2}};
    // For an int model, "text" reads as 0, "5" as 5, 2.7 as 2, an array as 0 and true as 1. For a
    // float model, "x" reads as 0 and "2.5" as 2.5. Numbers read as text in a text model.
    const Case cases[] = {
        {"int", 8, "text", 0}, {"int", 8, "5", 5},        {"int", 8, 2.7, 2},       {"int", 8, array, 0},
        {"int", 8, true, 1},   {"float", 1.0, 0.1, 0.1f}, {"float", 1.0, "x", 0.0}, {"float", 1.0, "2.5", 2.5},
        {"text", "A", 5, "5"}, {"text", "A", 2.5, "2.5"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.model) + " <- " + juce::JSON::toString (c.received, true));
        juce::ValueTree local (IDs::State);
        // Float params get the volume model's key. The others get key 0, the lookup model.
        local.appendChild (juce::ValueTree (IDs::param)
                               .setProperty (IDs::value, c.before, nullptr)
                               .setProperty (IDs::key, juce::String (c.model) == "float" ? volume->vmId : 0, nullptr)
                               .setProperty (IDs::name, "p", nullptr),
                           nullptr);
        auto node = local.getChild (0);
        juce::Array<juce::var> calls;
        std::unique_ptr<ParameterModelBase> model;

        if (juce::String (c.model) == "int")
        {
            auto typed = ParameterModel<int>::createFromValueTree (local, "p", service);
            typed->onChange = [&] (int v) { calls.add (v); };
            model = std::move (typed);
        }
        else if (juce::String (c.model) == "float")
        {
            auto typed = ParameterModel<float>::createFromValueTree (local, "p", service);
            typed->onChange = [&] (float v) { calls.add ((double) v); };
            model = std::move (typed);
        }
        else
        {
            auto typed = ParameterModel<juce::String>::createFromValueTree (local, "p", service);
            typed->onChange = [&] (juce::String v) { calls.add (v); };
            model = std::move (typed);
        }

        ChangeRecorder others (local);
        node.setProperty (IDs::value, c.received, nullptr);

        // Only the peer's write is seen. The node still holds the received value with its own
        // type, and the callback gets the model's reading.
        EXPECT_EQ (others.seen.size(), 1);
        EXPECT_TRUE (node[IDs::value].equalsWithSameType (c.received));
        ASSERT_EQ (calls.size(), 1);
        EXPECT_EQ (calls[0], c.reading);

        // Nor after the peer removes the value.
        node.removeProperty (IDs::value, nullptr);
        EXPECT_FALSE (node.hasProperty (IDs::value));
        EXPECT_EQ (others.seen.size(), 2);
    }
}

TEST_F (ParameterModelTest, ServiceFormConstrainsWhatPeersWrite)
{
    ParameterModel<float> vol (state, volume, IDs::volume);
    ParameterModel<int> mute (state, toggle, IDs::mute);
    float hardware = 0.0f;
    int hardwareMute = -1;
    vol.onChange = [&] (float v) { hardware = v; };
    mute.onChange = [&] (int v) { hardwareMute = v; };

    // A non-finite number leaves the value as it was (1.0), and the node is set back to it; a
    // number written as text is held as the number, also when it needs no constraining.
    const std::pair<juce::var, float> cases[] = {{40.0, 6.0f},
                                                 {-500, -127.0f},
                                                 {1.04, 1.0f},
                                                 {std::nan (""), 1.0f},
                                                 {-std::numeric_limits<double>::infinity(), 1.0f},
                                                 {"inf", 1.0f},
                                                 {"2.5", 2.5f},
                                                 {"2.26", 2.3f}};

    for (const auto& [written, expected] : cases)
    {
        // Each peer write goes through the service model, and the constrained value replaces it in
        // the node as a double.
        vol.parameter.setProperty (IDs::value, written, nullptr);
        EXPECT_NEAR (hardware, expected, 1.0e-5f) << written.toString();
        EXPECT_NEAR ((double) vol.parameter[IDs::value], expected, 1.0e-5) << written.toString();
        EXPECT_TRUE (vol.parameter[IDs::value].isDouble());
    }

    // 7 is not one of the lookup's values, so it becomes 1, both in the callback and in the node.
    mute.parameter.setProperty (IDs::value, 7, nullptr);
    EXPECT_EQ (hardwareMute, 1);
    EXPECT_EQ ((int) mute.parameter[IDs::value], 1);

    // After an infinite write, the node is set back to the int 1 it held.
    mute.parameter.setProperty (IDs::value, std::numeric_limits<double>::infinity(), nullptr);
    EXPECT_EQ (hardwareMute, 1);
    EXPECT_EQ (mute.parameter[IDs::value], juce::var (1));
}

TEST_F (ParameterModelTest, ClientFormNeverAnswersNorWritesANonFiniteNumber)
{
    // NaN and the infinities never compare equal to their own rewrite: a client that wrote one
    // back would answer each echo of the service with another write, for ever. Numbers beyond
    // the model's type count the same (a float or an int cannot hold them); text only where it
    // reads as such a number.
    const auto inf = std::numeric_limits<double>::infinity();
    // 1.0e10 fits in a float but not in an int. The other values are not finite, are beyond both
    // types, or are text that reads as such a value.
    const juce::var received[] = {std::nan (""), inf, -inf, 1.0e300, 1.0e10, "inf", "-nan"};

    for (const auto& value : received)
    {
        SCOPED_TRACE (value.toString());
        juce::ValueTree local (IDs::State);

        for (const auto& [name, key] : {std::pair<juce::Identifier, int>{IDs::volume, volume->vmId}, {IDs::mute, 0}})
            local.appendChild (juce::ValueTree (IDs::param)
                                   .setProperty (IDs::value, 1, nullptr)
                                   .setProperty (IDs::key, key, nullptr)
                                   .setProperty (IDs::name, name.toString(), nullptr),
                               nullptr);

        auto vol = ParameterModel<float>::createFromValueTree (local, IDs::volume, service);
        auto mute = ParameterModel<int>::createFromValueTree (local, IDs::mute, service);
        int calls = 0;
        vol->onChange = mute->onChange = [&calls] (auto) { ++calls; };
        ChangeRecorder others (local);
        // Only 1.0e10 can be held by the float model, so only it changes the float's value and
        // calls back.
        const bool floatCannotHold = value != juce::var (1.0e10);
        const bool number = value.isDouble();

        vol->parameter.setProperty (IDs::value, value, nullptr);

        // The int model gets only the numeric values, and an int can hold none of them, so its
        // value stays 1.
        if (number)
            mute->parameter.setProperty (IDs::value, value, nullptr);

        // The peer's writes and nothing after them; what cannot be held keeps the last value.
        EXPECT_EQ (others.seen.size(), number ? 2 : 1);
        EXPECT_EQ (vol->currentValue == 1.0f, floatCannotHold);
        EXPECT_EQ (mute->currentValue, 1);
        EXPECT_EQ (calls, floatCannotHold ? 0 : 1);
    }

    // Nor does the client write one itself.
    juce::ValueTree local (IDs::State);
    local.appendChild (juce::ValueTree (IDs::param)
                           .setProperty (IDs::value, 1.0, nullptr)
                           .setProperty (IDs::key, volume->vmId, nullptr)
                           .setProperty (IDs::name, IDs::volume, nullptr),
                       nullptr);
    auto vol = ParameterModel<float>::createFromValueTree (local, IDs::volume, service);
    ChangeRecorder others (local);

    // Forced writes of NaN and both infinities leave the node at 1.0 and notify no other listener.
    for (const auto value : {std::nanf (""), (float) inf, (float) -inf})
        vol->setValue (value, ParameterModelBase::forced);

    EXPECT_TRUE (others.seen.isEmpty());
    EXPECT_EQ ((double) local.getChild (0)[IDs::value], 1.0);
}

TEST_F (ParameterModelTest, EditableFlag)
{
    ParameterModel<int> mute (state, toggle, IDs::mute);
    juce::Array<bool> flags;
    mute.onEditableChanged = [&] (bool e) { flags.add (e); };

    // Setting editable to false reports false. Removing the property reports true, so an absent
    // flag reads as editable.
    mute.parameter.setProperty (IDs::editable, false, nullptr);
    mute.parameter.removeProperty (IDs::editable, nullptr);
    EXPECT_EQ (flags, juce::Array<bool> ({false, true}));
}

TEST_F (ParameterModelTest, OnChangeThatSetsTheSameValueWritesNothing)
{
    ParameterModel<int> mute (state, toggle, IDs::mute);
    ChangeRecorder others (state);
    int calls = 0;
    mute.onChange = [&] (int v)
    {
        ++calls;
        mute.setValue (v, ParameterModelBase::notifyOnChange);
    };

    // The peer's write of 1 calls onChange once. The setValue inside it passes the same value and
    // writes nothing, so only the peer's change is seen.
    mute.parameter.setProperty (IDs::value, 1, nullptr);
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (others.seen.size(), 1);

    // The same for a float whose snapped value a float cannot hold exactly (3.1): the value is
    // compared in the form it is stored in, so the second call is not taken for a change.
    ParameterModel<float> vol (state, volume, IDs::volume);
    int volumeCalls = 0;
    vol.onChange = [&] (float v)
    {
        // The bound of 10 only stops a runaway loop. The expected count for each write is one
        // call.
        if (++volumeCalls < 10)
            vol.setValue (v, ParameterModelBase::notifyOnChange);
    };

    vol.setValue (3.14159f, ParameterModelBase::notifyOnChange);
    EXPECT_EQ (volumeCalls, 1);
    // 1.04 snaps to 1.0 and is written back, giving the second call. The nested setValue with the
    // same float writes nothing further.
    vol.parameter.setProperty (IDs::value, 1.04, nullptr);
    EXPECT_EQ (volumeCalls, 2);
    EXPECT_EQ ((double) vol.parameter[IDs::value], (double) 1.0f);
}

TEST (PropertyListener, FollowsOnePropertyBelowTheTree)
{
    juce::ValueTree device (IDs::Device);
    juce::ValueTree a (IDs::param), b (IDs::param);
    device.appendChild (a, nullptr);
    a.appendChild (b, nullptr);

    juce::Array<juce::var> values;
    // The final true asks for an immediate call with the current value, which is void here because
    // the property is not set.
    PropertyListener listener (
        device, IDs::value, [&] (const juce::var& v) { values.add (v); }, true);
    ASSERT_EQ (values.size(), 1);
    EXPECT_TRUE (values[0].isVoid());

    a.setProperty (IDs::value, 1, nullptr);
    b.setProperty (IDs::value, 2, nullptr);
    b.setProperty (IDs::name, "ignored", nullptr);
    device.appendChild (juce::ValueTree (IDs::param), nullptr);
    // Changes of the property at any depth below the device reach the callback. Other properties
    // and added children do not.
    EXPECT_EQ (values, juce::Array<juce::var> ({juce::var(), 1, 2}));

    int invalidCalls = 0;
    // On an invalid tree the immediate call still happens, with void.
    PropertyListener onInvalid (
        {}, IDs::value, [&] (const juce::var& v) { invalidCalls += v.isVoid() ? 1 : 100; }, true);
    EXPECT_EQ (invalidCalls, 1);
}

TEST_F (ParameterModelTest, TransformRunsBeforeTheConstraintOnBothPaths)
{
    juce::ValueTree entry (IDs::key);
    entry.setProperty (IDs::min, 1, nullptr);
    entry.setProperty (IDs::max, 5, nullptr);
    // Only spaces and upper-case letters are valid here. The max of 5 limits the length, as the
    // cut to "MIX R" shows.
    entry.setProperty (IDs::validChars, " ABCDEFGHIJKLMNOPQRSTUVWXYZ", nullptr);
    juce::ValueTree vm (IDs::vm);
    vm.setProperty (IDs::type, IDs::range, nullptr);
    vm.setProperty (IDs::valType, "N4juce6StringE", nullptr);
    vm.appendChild (entry, nullptr);

    ParameterModel<juce::String> name (state, service->createValueModel (vm), "name");
    juce::StringArray seen;
    name.onChange = [&] (juce::String v) { seen.add (v); };

    // Without a transform the constraint strips lower case.
    name.setValue ("mix a", ParameterModelBase::notifyOnChange);
    // Without a transform, the lower-case letters of "mix a" are dropped, leaving just the space.
    EXPECT_EQ (name.parameter[IDs::value].toString(), " ");

    name.transform = [] (const juce::String& v) { return v.toUpperCase(); };
    name.setValue ("mix room", ParameterModelBase::notifyOnChange);
    // The text is upper-cased first, then "MIX ROOM" is cut to five characters.
    EXPECT_EQ (name.parameter[IDs::value].toString(), "MIX R");

    // A peer write takes the same path, transform then constraint, and the result is written back
    // to the node.
    name.parameter.setProperty (IDs::value, "studio", nullptr);
    EXPECT_EQ (name.parameter[IDs::value].toString(), "STUDI");
    EXPECT_EQ (seen, juce::StringArray ({" ", "MIX R", "STUDI"}));
}
} // namespace
