/*
 * Runs table-driven checks on the float value tables that knob and slider primitives build from a
 * param's value model, plus the call order and naming when a knob is initialised. Each case adds a
 * param with a range or lookup model and initialises either an ExPrimitiveSlider over a fader or
 * an ExPrimitiveKnob over a knob control. It then compares the table's size and the long text and
 * value of selected entries. The ModelInputs, ExpectedEntry and TableCase structs let each case
 * name only the bounds and entries it cares about.
 */
#include "ControlSurfaceFixture.h"

#include "ExPrimitiveKnob.h"
#include "ExPrimitiveSlider.h"

#include "EuCon/EuControlFader.h"
#include "EuCon/EuControlKnob.h"

#include <optional>

using namespace corvane::test;

namespace
{
// Bounds are vars so a case can leave one void ({}); a non-empty lookup takes precedence over the
// range fields.
struct ModelInputs
{
    juce::var min, max, interval, skew;
    juce::String unit;
    std::vector<std::pair<int, juce::String>> lookup = {};
};

// Text and value are optional so that an entry checks only what it states.
struct ExpectedEntry
{
    int index;
    std::optional<juce::String> text;
    std::optional<float> value;
};

struct TableCase
{
    const char* name;
    // True builds a slider over a fader, false a knob over a knob control.
    bool slider;
    ModelInputs model;
    size_t count;
    std::vector<ExpectedEntry> entries;
};

class ValueTables : public ControlSurfaceFixture
{
protected:
    // Picks a lookup model when the case lists keys, otherwise a range model from the five range
    // fields.
    int addModel (const ModelInputs& in)
    {
        if (!in.lookup.empty())
            return addLookupModel (in.lookup);

        return addRangeModel (in.min, in.max, in.interval, in.skew, in.unit);
    }
};

TEST_F (ValueTables, FloatTablesFromTheValueModel)
{
    const juce::String infinity (L"\u221E");
    // Worked cases: -20..20 in steps of 1 gives 41 entries, with index 20 at "0 dB" and index 30
    // at "+10 dB". A slider's index 0 shows the infinity sign while its value stays -20. Skew 0.5
    // puts the middle entry at 0.25 rather than 0.5. 100000 steps stop at 65535 entries, with the
    // last still at 100000. A zero, missing or negative interval, a span below one interval, or a
    // lookup model each give one entry at the lowest value.
    const std::vector<TableCase> cases{
        {"knob in dB",
         false,
         {-20, 20, 1, {}, "dB"},
         41,
         {{0, "-20 dB", -20.0f}, {20, "0 dB", 0.0f}, {30, "+10 dB", 10.0f}}},
        {"slider in dB",
         true,
         {-20, 20, 1, {}, "dB"},
         41,
         {{0, infinity, -20.0f}, {20, "0 dB", {}}, {30, "+10 dB", {}}}},
        {"half steps use the runtime's two decimals",
         false,
         {-1, 1, 0.5, {}, "dB"},
         5,
         {{0, "-1.00 dB", {}}, {1, "-0.50 dB", {}}, {2, "0.00 dB", {}}, {3, "+0.50 dB", {}}, {4, "+1.00 dB", {}}}},
        {"thousands", false, {0, 5000, 2500, {}, "Hz"}, 3, {{1, "2.5k Hz", 2500.0f}, {2, "5k Hz", {}}}},
        {"thousands with a sign", false, {-2500, 2500, 2500, {}, "Hz"}, 3, {{0, "-2500 Hz", {}}, {2, "+2.5k Hz", {}}}},
        {"skew", false, {0, 1, 0.5, 0.5, {}}, 3, {{0, {}, 0.0f}, {1, {}, 0.25f}, {2, {}, 1.0f}}},
        {"100000 steps are capped, not wrapped",
         false,
         {0, 100000, 1, {}, {}},
         65535,
         {{0, "0", 0.0f}, {65534, {}, 100000.0f}}},
        {"interval 0", false, {-10, 10, 0, {}, {}}, 1, {{0, "-10", -10.0f}}},
        {"no interval", true, {-10, 10, {}, {}, {}}, 1, {{0, infinity, -10.0f}}},
        {"negative interval", false, {-10, 10, -1, {}, {}}, 1, {{0, "-10", -10.0f}}},
        {"span below one interval", false, {0, 0.25, 0.5, {}, {}}, 1, {{0, "0.00", 0.0f}}},
        {"lookup model", false, {{}, {}, {}, {}, {}, {{3, "Low"}, {7, "Mid"}, {9, "High"}}}, 1, {{0, "3", 3.0f}}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto param = addParam (state, "P", 0, addModel (c.model));
        const EuPrimitiveControl* primitive = nullptr;
        // Both controls are built for every case, but only the one chosen by c.slider is
        // initialised and read.
        EuControlFader fader (&processor);
        EuControlKnob knobControl (&processor);
        ExPrimitiveSlider slider (&processor, &fader, 0);
        ExPrimitiveKnob knob (&processor, &knobControl, 0);

        if (c.slider)
        {
            slider.initialiseWithVT (param);
            primitive = fader.findPrimitive (0);
        }
        else
        {
            knob.initialiseWithVT (param);
            primitive = knobControl.findPrimitive (0);
        }

        const auto table = primitive->getTable();
        ASSERT_EQ (table.size(), c.count);
        // The table is a float table in every case, the lookup case included.
        EXPECT_EQ (primitive->getTableType(), kEuFloatTable);

        for (const auto& e : c.entries)
        {
            SCOPED_TRACE (e.index);

            if (e.text.has_value())
            {
                // The entry's long text goes through UnifiedString so it can be compared as a
                // juce::String.
                EXPECT_EQ (UnifiedString (table[(size_t) e.index].longText).toString(), *e.text);
            }

            if (e.value.has_value())
            {
                EXPECT_FLOAT_EQ (table[(size_t) e.index].value, *e.value);
            }
        }
    }
}

TEST_F (ValueTables, KnobTableIsBuiltFrozenAndNamedAfterTheParam)
{
    auto param = addParam (state, "Gain", 0, addRangeModel (0, 10, 1));
    EuControlKnob control (&processor);
    ExPrimitiveKnob knob (&processor, &control, 0);
    knob.initialiseWithVT (param);

    std::vector<std::string> order;

    // LoadValueAt and GetValueAt calls are made per entry and are skipped, leaving only the
    // structural calls on primitive 0.
    for (const auto& call : backEnd().getCalls())
        if (call.object == control.findPrimitive (0) && call.method != "LoadValueAt" && call.method != "GetValueAt")
            order.push_back (call.method);

    // The table is built between Freeze and Thaw. Naming follows, then two SetCurrentValue calls.
    const std::vector<std::string> expected{"Freeze",
                                            "Reset",
                                            "Initialize",
                                            "Refresh",
                                            "Thaw",
                                            "SetUserVisibleName",
                                            "SetSimpleFriendlyName",
                                            "SetCurrentValue",
                                            "SetCurrentValue"};
    EXPECT_EQ (order, expected);
    EXPECT_EQ (control.findPrimitive (0)->getUserVisibleName(), L"Gain");
}

// With no value model no Initialize call is made at all, yet the primitive still takes the param's
// name and current value.
TEST_F (ValueTables, WithoutAModelNoTableIsBuiltButThePrimitiveIsNamed)
{
    auto param = addParam (state, "Level", 3);
    EuControlKnob control (&processor);
    ExPrimitiveKnob knob (&processor, &control, 0);
    knob.initialiseWithVT (param);

    EXPECT_TRUE (backEnd().callsTo ("Initialize").empty());
    EXPECT_EQ (control.findPrimitive (0)->getSimpleFriendlyName(), L"Level");
    EXPECT_FLOAT_EQ (control.findPrimitive (0)->getCurrentValue(), 3.0f);
}
} // namespace
