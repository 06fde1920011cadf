/*
 * Tests the bindings between a param in a ValueTree and a primitive on the surface. Tree changes
 * reach the surface at once, while surface changes are stored and written to the tree later, on
 * the message thread, constrained by the param's value model. The fixture routes each surface
 * change for control 1, primitive 0 to the knob wrapper. The last tests check switches, text
 * displays, a missing primitive and a fader's mute.
 */
#include "ControlSurfaceFixture.h"

#include "ControlFader.h"
#include "ControlTextDisplay.h"
#include "ExPrimitiveKnob.h"
#include "ExPrimitiveSwitch.h"
#include "ExPrimitiveTextDisplay.h"

#include "EuCon/EuControlKnob.h"
#include "EuCon/EuControlSwitch.h"
#include "EuCon/EuControlTextDisplay.h"

using namespace corvane::test;

namespace
{
/** Counts the writes of a param's "value" and whether each came on the message thread. */
struct WriteCounter : juce::ValueTree::Listener
{
    explicit WriteCounter (juce::ValueTree p)
        : param (p)
    {
        param.addListener (this);
    }

    ~WriteCounter() override { param.removeListener (this); }

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property) override
    {
        if (property != shared::IDs::value)
            return;

        ++writes;
        // Stays true only if every write of "value" came on the message thread.
        allOnMessageThread = allOnMessageThread && juce::MessageManager::existsAndIsCurrentThread();
    }

    juce::ValueTree param;
    int writes = 0;
    bool allOnMessageThread = true;
};

/** A knob on control 1 of the processor, routed from the surface. */
class KnobBinding : public ControlSurfaceFixture
{
protected:
    KnobBinding()
    {
        control.SetId (1);
        processor.AddControl (control);
        // Stands in for the processor's dispatch; the null check lets a test destroy the wrapper
        // while changes are still routed.
        processor.route = [this] (unsigned int controlId, unsigned int, unsigned int primitiveId, unsigned short)
        {
            if (controlId == 1 && primitiveId == 0 && knob != nullptr)
                knob->onValueChange();
        };
    }

    void bind (juce::ValueTree param)
    {
        // Each call builds a new wrapper on primitive 0 of control 1, so the wrapper sees only the
        // param bound here.
        knob = std::make_unique<ExPrimitiveKnob> (&processor, &control, 0);
        knob->initialiseWithVT (param);
    }

    void moveOnSurface (std::vector<RecordingEuConBackEnd::SurfaceValue> values)
    {
        backEnd().changeFromSurface (processor, 1, 0, 0, std::move (values));
    }

    EuControlKnob control{&processor};
    std::unique_ptr<ExPrimitiveKnob> knob;
};

TEST_F (KnobBinding, TreeChangesReachTheSurface)
{
    // Binding pushes the current value, -10, to the primitive before any change.
    auto volume = addParam (state, "Vol", -10.0, addRangeModel (-127, 6, 0.5));
    bind (volume);
    EXPECT_FLOAT_EQ (control.findPrimitive (0)->getCurrentValue(), -10.0f);

    backEnd().clearCalls();
    volume.setProperty (shared::IDs::value, -3.5, nullptr);

    // A tree change reaches the surface synchronously, with exactly one SetCurrentValue, and also
    // becomes the stored value.
    const auto writes = backEnd().callsTo ("SetCurrentValue", control.findPrimitive (0));
    ASSERT_EQ (writes.size(), 1u);
    EXPECT_DOUBLE_EQ (writes[0].number (0), -3.5);
    EXPECT_FLOAT_EQ (knob->storedValue.load(), -3.5f);
}

TEST_F (KnobBinding, ASurfaceChangeBecomesOneConstrainedWriteOnTheMessageThread)
{
    auto volume = addParam (state, "Vol", 0.0, addRangeModel (-127, 6));
    bind (volume);
    WriteCounter counter (volume);

    // 40 lies above the model's maximum of 6, so the tree receives 6; joinSurface waits for the
    // surface thread before the checks.
    moveOnSurface ({40.0f});
    ASSERT_TRUE (pumpUntil ([&] { return counter.writes > 0; }));
    backEnd().joinSurface();

    EXPECT_EQ ((double) volume.getProperty (shared::IDs::value), 6.0);
    EXPECT_EQ (counter.writes, 1);
    EXPECT_TRUE (counter.allOnMessageThread);
    // The constrained value goes back to the surface.
    EXPECT_FLOAT_EQ (control.findPrimitive (0)->getCurrentValue(), 6.0f);
}

TEST_F (KnobBinding, SeveralSurfaceChangesBeforeTheMessageThreadRunsGiveOneWriteOfTheLast)
{
    auto volume = addParam (state, "Vol", 0.0, addRangeModel (-127, 6));
    bind (volume);
    WriteCounter counter (volume);

    // The message thread waits here, so all three changes are stored before it runs.
    moveOnSurface ({-20.0f, -30.0f, -40.0f});
    backEnd().joinSurface();

    ASSERT_TRUE (pumpUntil ([&] { return counter.writes > 0; }));
    pumpFor (100);
    EXPECT_EQ (counter.writes, 1);
    EXPECT_EQ ((double) volume.getProperty (shared::IDs::value), -40.0);
}

TEST_F (KnobBinding, WithoutAValueModelTheSurfaceLeavesTheTreeUnchanged)
{
    auto level = addParam (state, "Level", 1.0);
    bind (level);

    moveOnSurface ({5.0f});
    backEnd().joinSurface();
    // The surface value is stored, yet with no value model nothing is written to the tree.
    ASSERT_FLOAT_EQ (knob->storedValue.load(), 5.0f);
    pumpFor (100);

    EXPECT_EQ ((double) level.getProperty (shared::IDs::value), 1.0);
    // Tree changes still reach the surface.
    level.setProperty (shared::IDs::value, 2.0, nullptr);
    EXPECT_FLOAT_EQ (control.findPrimitive (0)->getCurrentValue(), 2.0f);
}

TEST_F (KnobBinding, AWrapperDestroyedWithAWritePendingWritesNothing)
{
    auto volume = addParam (state, "Vol", 0.0, addRangeModel (-127, 6));
    bind (volume);

    moveOnSurface ({-12.0f});
    backEnd().joinSurface();
    // The wrapper is destroyed before the message thread runs, so the pending write of -12 must
    // not reach the tree.
    knob.reset();
    pumpFor (100);

    EXPECT_EQ ((double) volume.getProperty (shared::IDs::value), 0.0);
}

TEST_F (KnobBinding, AnUpdateBeforeBindingDoesNothing)
{
    ExPrimitiveKnob unbound (&processor, &control, 0);
    // With no param bound the update returns without binding anything.
    unbound.handleAsyncUpdate();
    EXPECT_FALSE (unbound.boundParam.isValid());
}

TEST_F (KnobBinding, ASurfaceChangeDuringTheWriteBackIsNotLostToItsEcho)
{
    auto volume = addParam (state, "Vol", 0.0, addRangeModel (-127, 6));
    bind (volume);
    moveOnSurface ({-10.0f});
    backEnd().joinSurface();

    // The surface moves again while the message thread writes the first move, just as that write
    // comes back to the surface.
    backEnd().whenCalled ("SetCurrentValue",
                          [this]
                          {
                              moveOnSurface ({-20.0f});
                              backEnd().joinSurface();
                          });

    EXPECT_TRUE (pumpUntil ([&] { return (double) volume.getProperty (shared::IDs::value) == -20.0; }));
    EXPECT_FLOAT_EQ (control.findPrimitive (0)->getCurrentValue(), -20.0f);
}

// The hand-over of the stored value between the runtime's thread and the message thread while
// both run; run under ThreadSanitizer. Once both are quiet, tree, surface and stored value agree.
TEST_F (KnobBinding, HandOverWhileTheMessageThreadRuns)
{
    auto volume = addParam (state, "Vol", 0.0, addRangeModel (-127, 6));
    bind (volume);
    std::atomic<int> delivered{0};
    processor.route = [this, &delivered] (unsigned int, unsigned int, unsigned int, unsigned short)
    {
        knob->onValueChange();
        ++delivered;
    };

    std::vector<RecordingEuConBackEnd::SurfaceValue> values;

    // Values cycle from 0 down to -99, all within -127 to 6, so no value is clamped and the final
    // agreement is exact.
    for (int i = 0; i < 300; ++i)
        values.emplace_back ((float) (-(i % 100)));

    moveOnSurface (values);
    ASSERT_TRUE (pumpUntil ([&] { return delivered == (int) values.size(); }));
    backEnd().joinSurface();

    // The tree, the stored value and the primitive must all hold the same value once both threads
    // are quiet.
    const auto agreed = [&]
    {
        const auto treeValue = (float) (double) volume.getProperty (shared::IDs::value);
        return treeValue == knob->storedValue.load() && treeValue == control.findPrimitive (0)->getCurrentValue();
    };

    EXPECT_TRUE (pumpUntil (agreed));
}

TEST_F (ControlSurfaceFixture, SwitchShowsAnyNonZeroValueAsEntryOne)
{
    // With a range of 0 to 2, the value 2 is shown as entry 1 of a three-entry table, while 2
    // itself is stored.
    auto mute = addParam (state, "Mute", 2, addRangeModel (0, 2));
    EuControlSwitch control (&processor);
    ExPrimitiveSwitch binding (&processor, &control, 0);
    binding.initialiseWithVT (mute);

    auto* primitive = control.findPrimitive (0);
    EXPECT_EQ (primitive->getCurrentIndex(), 1);
    EXPECT_EQ (binding.storedValue.load(), 2);
    EXPECT_EQ (primitive->getTable().size(), 3u);

    mute.setProperty (shared::IDs::value, 0, nullptr);
    EXPECT_EQ (primitive->getCurrentIndex(), 0);
    // The first SetSwitchMode call on the primitive carried 1.
    EXPECT_EQ (backEnd().callsTo ("SetSwitchMode", primitive).at (0).integer (0), 1);
}

TEST_F (ControlSurfaceFixture, TextDisplayBindsBothWays)
{
    // The text model is a range entry with a minimum of 0, a maximum of 4 and an empty default,
    // and its id becomes the param's model.
    juce::ValueTree textVm (shared::IDs::vm);
    textVm.setProperty (shared::IDs::type, shared::IDs::range, nullptr);
    juce::ValueTree entry (shared::IDs::key);
    entry.setProperty (shared::IDs::min, 0, nullptr);
    entry.setProperty (shared::IDs::max, 4, nullptr);
    entry.setProperty (shared::IDs::defaultValue, "", nullptr);
    textVm.appendChild (entry, nullptr);
    auto label = addParam (state, "Label", "Main", valueModels->createValueModel (textVm)->vmId);

    EuControlTextDisplay control (&processor);
    control.SetId (4);
    processor.AddControl (control);
    ExPrimitiveTextDisplay display (&processor, &control, 0);
    processor.route = [&] (unsigned int, unsigned int, unsigned int, unsigned short) { display.onValueChange(); };
    display.initialiseWithVT (label);

    EXPECT_EQ (control.findPrimitive (0)->getCurrentText(), L"Main");
    label.setProperty (shared::IDs::value, "Aux", nullptr);
    EXPECT_EQ (backEnd().callsTo ("ChangeText").back().text (0), L"Aux");

    // "Studio" from the surface comes back as the first four characters after the message thread
    // writes it.
    backEnd().changeFromSurface (processor, 4, 0, 0, {tEuString (L"Studio")});
    backEnd().joinSurface();
    // The model keeps at most four characters.
    ASSERT_TRUE (pumpUntil ([&] { return label.getProperty (shared::IDs::value).toString() == "Stud"; }));
}

TEST_F (ControlSurfaceFixture, MissingPrimitiveLeavesTheBindingInert)
{
    auto mute = addParam (state, "Mute", 1, addRangeModel (0, 1));
    EuControlSwitch control (&processor);
    // A switch control has no primitive 5, and primitive 1 is a lamp, not a key.
    ExPrimitiveSwitch absent (&processor, &control, 5);
    ExPrimitiveSwitch otherClass (&processor, &control, 1);
    absent.initialiseWithVT (mute);
    otherClass.initialiseWithVT (mute);
    absent.onValueChange();
    otherClass.onValueChange();

    // The missing primitive leaves the stored value at the param's 1, and neither wrapper sends
    // SetCurrentIndex or Initialize.
    EXPECT_EQ (absent.storedValue.load(), 1);
    EXPECT_TRUE (backEnd().callsTo ("SetCurrentIndex").empty());
    EXPECT_TRUE (backEnd().callsTo ("Initialize").empty());
}

TEST_F (ControlSurfaceFixture, FaderMuteSwitchAndLampFollowTheParam)
{
    auto mute = addParam (state, "Mute", 1, addRangeModel (0, 1));
    ControlFader fader (L"fader", L"Fader", &processor);
    fader.initialise (3, 6);
    fader.addMuteSwitch (mute);

    // Both primitives 7 and 8 show the mute value 1 as entry 1.
    EXPECT_EQ (fader.control.findPrimitive (7)->getCurrentIndex(), 1);
    EXPECT_EQ (fader.control.findPrimitive (8)->getCurrentIndex(), 1);
    // The second argument of initialise ends up in attribute 35, and the control is added under id
    // 3.
    EXPECT_EQ (std::get<int> (*fader.control.getAttribute (35)), 6);
    EXPECT_EQ (processor.findControl (3), &fader.control);
}

TEST_F (ControlSurfaceFixture, TextDisplayControlLoadsItsTextBeforeItIsAdded)
{
    ControlTextDisplay name (L"name", L"Channel Name", &processor);
    name.initialise (0, 1, UnifiedString (L"Mic 1"));

    std::vector<std::string> order;

    // Only the LoadValueAt and AddControl calls are kept, in the order the back end recorded them.
    for (const auto& call : backEnd().getCalls())
        if (call.method == "LoadValueAt" || call.method == "AddControl")
            order.push_back (call.method);

    EXPECT_EQ (order, (std::vector<std::string>{"LoadValueAt", "AddControl"}));
    EXPECT_EQ (name.control.findPrimitive (0)->getTable().at (0).longText, L"Mic 1");
}
} // namespace
