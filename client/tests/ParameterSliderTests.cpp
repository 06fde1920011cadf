// The parameter slider: binding, writes through the value model and the undo manager, the pause
// after a drag, a slider that goes while held, option-click, the headphone taper, scale and value
// texts, accessibility.

#include "model/IDs.h"
#include "testing/MessagePump.h"
#include "testing/gui/FixtureValueModels.h"
#include "testing/gui/TestDevice.h"
#include "testing/gui/WidgetTestSupport.h"
#include "widgets/ParameterSlider.h"
#include "widgets/SliderAccessibilityHandler.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
namespace IDs = shared::IDs;
using corvane::test::FixtureValueModels;
using corvane::test::makeMouseEvent;
using corvane::test::pumpUntil;
using corvane::test::TestDevice;

// Each test gets a fresh device and an unbound slider. The members are built in declaration order,
// so the device exists before master and volume search its Outputs section. master is the Outputs
// Channel with index 0, and volume is that channel's volume param.
struct SliderFixture : ::testing::Test
{
    TestDevice device;
    juce::ValueTree master = TestDevice::findIndexed (device.getSection (IDs::Outputs), IDs::Channel, 0);
    juce::ValueTree volume = TestDevice::findParam (master, IDs::volume);
    ParameterSlider slider;

    // The device value is set before any test binds, so every binding in this file starts by
    // reading -30 from the node.
    SliderFixture()
    {
        // The published master volume: -128 to 0 dB in steps of 1 with skew 4, default -128. The
        // device is at -30 dB.
        volume.setProperty (IDs::value, -30.0, nullptr);
        // The mouse helpers rely on this 80 by 100 size. Their x of 40 is the centre, and the
        // default y of 50 is halfway down. In these tests a smaller y drags the value up.
        slider.setSize (80, 100);
    }

    void press (float y = 50.0f) { slider.mouseDown (makeMouseEvent (slider, {40.0f, y})); }
    void drag (float y) { slider.mouseDrag (makeMouseEvent (slider, {40.0f, y})); }
    // Release always lands at (40, 50). It also reaches the click handler, which is where an
    // option-release writes the default. An unbound slider has no handler, so the null check keeps
    // release usable after a failed bind.
    void release (juce::ModifierKeys modifiers = {})
    {
        const auto event = makeMouseEvent (slider, {40.0f, 50.0f}, modifiers);
        slider.mouseUp (event);

        if (auto* handler = slider.getClickHandler())
            handler->mouseUp (event);
    }

    // Reads what is on the node: the slider's last write, or whatever the test set as the device.
    double nodeValue() const { return (double) volume.getProperty (IDs::value); }
};

TEST_F (SliderFixture, BindingTakesRangeValueAndFollowsTheNode)
{
    slider.setParameter (volume, device.getService(), nullptr);

    EXPECT_TRUE (slider.isBound());
    EXPECT_DOUBLE_EQ (slider.getMinimum(), -128.0);
    EXPECT_DOUBLE_EQ (slider.getMaximum(), 0.0);
    EXPECT_DOUBLE_EQ (slider.getInterval(), 1.0);
    EXPECT_DOUBLE_EQ (slider.getValue(), -30.0);

    // Any writer moves the idle slider: the device, another widget, undo.
    volume.setProperty (IDs::value, -12.0, nullptr);
    EXPECT_DOUBLE_EQ (slider.getValue(), -12.0);

    // A user's edit is constrained, shown constrained and written.
    slider.setValue (-20.6, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (nodeValue(), -21.0);
    EXPECT_DOUBLE_EQ (slider.getValue(), -21.0);

    // 7 lies above the maximum of 0, so the request is clamped before it is written.
    slider.requestValue (7.0);
    EXPECT_DOUBLE_EQ (nodeValue(), 0.0);
}

TEST_F (SliderFixture, EditableEnablesOnlyForBools)
{
    slider.setParameter (volume, device.getService(), nullptr);
    EXPECT_TRUE (slider.isEnabled());

    // Only a bool counts here. Bool false disables the slider, while the text "false" and the
    // number 0 leave it enabled. The repeated false confirms that disabling holds, and a void
    // editable that follows it leaves the slider disabled.
    const std::pair<juce::var, bool> cases[] = {{false, false}, {true, true},   {"false", true},
                                                {0, true},      {false, false}, {juce::var(), false}};

    for (const auto& [editable, enabled] : cases)
    {
        SCOPED_TRACE (editable.toString().toStdString());
        volume.setProperty (IDs::editable, editable, nullptr);
        EXPECT_EQ (slider.isEnabled(), enabled);
    }
}

TEST_F (SliderFixture, ABindThatFailsLeavesTheSliderTrulyUnbound)
{
    struct Case
    {
        const char* name;
        juce::ValueTree param;
        bool withService;
        bool enabled;
    };

    // Copies of the volume param with keys the service has no value model for: 999, and a key that
    // is text.
    auto noModel = volume.createCopy();
    noModel.setProperty (IDs::key, 999, nullptr);
    auto textKey = volume.createCopy();
    textKey.setProperty (IDs::key, "abc", nullptr);

    const Case cases[] = {{"invalid node", {}, true, true},
                          {"null service", volume, false, true},
                          {"key without a model", noModel, true, false},
                          {"key that is text", textKey, true, false}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        volume.setProperty (IDs::value, -30.0, nullptr);
        // Every case first binds to the real volume, so the test shows a bad rebind tearing down
        // the earlier good binding. Checking an unbound slider alone would not show that.
        slider.setParameter (volume, device.getService(), nullptr);
        slider.setParameter (c.param, c.withService ? device.getService() : nullptr, nullptr);

        EXPECT_FALSE (slider.isBound());
        EXPECT_EQ (slider.getClickHandler(), nullptr);
        EXPECT_DOUBLE_EQ (slider.getValue(), 0.0);
        // Keys without a model disable the slider. An invalid node or a null service leaves the
        // enabled state alone.
        EXPECT_EQ (slider.isEnabled(), c.enabled);

        // The old node neither moves the slider nor receives its edits.
        volume.setProperty (IDs::value, -40.0, nullptr);
        EXPECT_DOUBLE_EQ (slider.getValue(), 0.0);
        slider.setValue (-10.0, juce::sendNotificationSync);
        EXPECT_DOUBLE_EQ (nodeValue(), -40.0);
        // Re-enables the slider so the next case starts from the same state.
        slider.setEnabled (true);
    }
}

TEST_F (SliderFixture, ADragIsOneUndoStepAndHidesTheDeviceUntilTheResync)
{
    // The undo manager keeps up to 30000 units over at least 30 transactions. The history is
    // cleared after binding, so only the drag's writes can be undone.
    juce::UndoManager undo (30000, 30);
    slider.setParameter (volume, device.getService(), &undo);
    undo.beginNewTransaction();
    undo.clearUndoHistory();

    press();
    drag (40.0f);
    // Each drag step writes at once. Moving up from y 50 to 40 and then 20 raises the node above
    // -30 twice.
    const auto firstWrite = nodeValue();
    drag (20.0f);
    EXPECT_GT (nodeValue(), firstWrite);
    EXPECT_GT (firstWrite, -30.0);
    const auto dragged = slider.getValue();
    EXPECT_DOUBLE_EQ (nodeValue(), dragged);

    // The device's value during the drag is remembered, not shown.
    volume.setProperty (IDs::value, -70.0, nullptr);
    EXPECT_DOUBLE_EQ (slider.getValue(), dragged);

    release();
    EXPECT_DOUBLE_EQ (slider.getValue(), dragged);
    // After release the slider holds the dragged value until ParameterSlider::resyncDelayMs has
    // passed. Only then does it show the remembered -70.
    EXPECT_TRUE (pumpUntil ([&] { return slider.getValue() == -70.0; }));

    // One undo takes back the whole drag, and it was the only step.
    EXPECT_TRUE (undo.undo());
    EXPECT_DOUBLE_EQ (nodeValue(), -30.0);
    EXPECT_DOUBLE_EQ (slider.getValue(), -30.0);
    EXPECT_FALSE (undo.canUndo());
}

TEST_F (SliderFixture, ANewDragCancelsThePendingResync)
{
    slider.setParameter (volume, device.getService(), nullptr);
    press();
    drag (30.0f);
    release();
    // A press inside the pause after the last release must cancel that release's pending resync.
    // Otherwise the -90 written below would replace the held value mid-drag.
    press();
    const auto held = slider.getValue();
    volume.setProperty (IDs::value, -90.0, nullptr);

    // Past the moment the release's resync would have fired.
    ASSERT_TRUE (corvane::test::pumpPastDelay (ParameterSlider::resyncDelayMs));
    EXPECT_DOUBLE_EQ (slider.getValue(), held);

    // The second release schedules its own resync, and that resync brings in -90.
    release();
    EXPECT_TRUE (pumpUntil ([&] { return slider.getValue() == -90.0; }));
}

TEST_F (SliderFixture, ASliderThatGoesWhileHeldLeavesNothingBehind)
{
    // The slider's panel goes while the user holds it (its device left, the program quit). JUCE
    // ends the drag inside juce::Slider's destructor, after the slider's own parts are gone: a
    // resync timer started there would fire into freed memory once the pause has passed.
    auto held = std::make_unique<ParameterSlider> (volume, device.getService());
    held->setSize (80, 100);
    held->mouseDown (makeMouseEvent (*held, {40.0f, 50.0f}));
    held->mouseDrag (makeMouseEvent (*held, {40.0f, 20.0f}));
    // Thumb 0 being dragged proves the drag is still live when the slider is destroyed. The
    // changed node proves the drag wrote.
    ASSERT_EQ (held->getThumbBeingDragged(), 0);
    ASSERT_NE (nodeValue(), -30.0);
    held.reset();

    // Pumping past the delay gives any timer left behind by the destructor its chance to fire.
    EXPECT_TRUE (corvane::test::pumpPastDelay (ParameterSlider::resyncDelayMs));
}

TEST_F (SliderFixture, EchoesAfterTheReleaseDoNotFlickerThroughTheDrag)
{
    slider.setParameter (volume, device.getService(), nullptr);
    press();
    drag (40.0f);
    drag (20.0f);
    release();
    const auto dragged = slider.getValue();

    // The device echoes the drag's earlier writes after the release: the slider stays where the
    // hand left it until the resync, then shows the device's last value.
    for (const auto echo : {-60.0, -45.0, -20.0})
    {
        volume.setProperty (IDs::value, echo, nullptr);
        EXPECT_DOUBLE_EQ (slider.getValue(), dragged) << echo;
    }

    // The resync shows only the device's last echo, -20. The earlier -60 and -45 never appear.
    EXPECT_TRUE (pumpUntil ([&] { return slider.getValue() == -20.0; }));
}

TEST_F (SliderFixture, ARangeOfOneValueKeepsAUsableSlider)
{
    // A parameter that can only take one value (a fixed trim, say): the slider shows it, a drag
    // writes nothing else, and every position along the track is a number.
    device.getService()->createValueModel (
        FixtureValueModels::createRangeDescription (1500, {"f", 5.0, 5.0, 5.0, 1.0, {}, "dB", {}}));
    auto param = volume.createCopy();
    param.setProperty (IDs::key, 1500, nullptr);
    param.setProperty (IDs::value, 5.0, nullptr);
    slider.setParameter (param, device.getService(), nullptr);

    ASSERT_TRUE (slider.isBound());
    EXPECT_TRUE (slider.isEnabled());
    EXPECT_DOUBLE_EQ (slider.getValue(), 5.0);
    // The bound slider's range must still have width, or positions along the track could not map
    // to finite numbers.
    EXPECT_GT (slider.getMaximum(), slider.getMinimum());

    for (const auto proportion : {0.0, 0.5, 1.0})
        EXPECT_TRUE (std::isfinite (slider.proportionOfLengthToValue (proportion))) << proportion;

    EXPECT_TRUE (std::isfinite (slider.valueToProportionOfLength (slider.getValue())));

    // Dragging from near the bottom to near the top covers almost the whole track, yet the node
    // still holds 5.
    press (90.0f);
    drag (10.0f);
    release();
    EXPECT_DOUBLE_EQ ((double) param.getProperty (IDs::value), 5.0);
}

TEST_F (SliderFixture, OptionReleaseWritesTheDefault)
{
    slider.setParameter (volume, device.getService(), nullptr);
    volume.setProperty (IDs::value, -50.0, nullptr);

    press();
    // With the alt modifier, the click handler writes the model's default, -128, straight to the
    // node. The slider catches up after the resync.
    release (juce::ModifierKeys::altModifier);
    EXPECT_DOUBLE_EQ (nodeValue(), -128.0);
    EXPECT_TRUE (pumpUntil ([&] { return slider.getValue() == -128.0; }));

    // Without the modifier nothing is written; a model without a default writes nothing.
    volume.setProperty (IDs::value, -50.0, nullptr);
    // A plain release with no press writes nothing.
    release();
    EXPECT_DOUBLE_EQ (nodeValue(), -50.0);

    auto mute = TestDevice::findParam (master, IDs::mute);
    slider.setParameter (mute, device.getService(), nullptr);
    // The mute model has no default, so an option-release leaves its value at 0.
    release (juce::ModifierKeys::altModifier);
    EXPECT_EQ (mute.getProperty (IDs::value), juce::var (0));
}

TEST_F (SliderFixture, HeadphoneTaper)
{
    // Channel 17 of the outputs takes the headphone taper instead of the model's skew.
    auto headphone = TestDevice::findIndexed (device.getSection (IDs::Outputs), IDs::Channel, 17);
    slider.setParameter (TestDevice::findParam (headphone, IDs::volume), device.getService(), nullptr);

    // The taper is not linear. -50 dB sits at 0.418 of the length and -20 dB at 0.721.
    const std::pair<double, double> toProportion[] = {{-100.0, 0.0}, {-50.0, 0.418}, {-20.0, 0.721}, {0.0, 1.0}};

    for (const auto& [value, proportion] : toProportion)
        EXPECT_NEAR (slider.valueToProportionOfLength (value), proportion, 0.001) << value;

    // Going the other way, each expected value is a whole dB, such as 0.5 giving -41 rather than
    // -50. Exact comparison therefore needs the result landing on the interval's steps.
    const std::pair<double, double> toValue[] = {{0.25, -56.0}, {0.5, -41.0}, {0.75, -18.0}, {0.0, -100.0}, {1.0, 0.0}};

    for (const auto& [proportion, value] : toValue)
        EXPECT_DOUBLE_EQ (slider.proportionOfLengthToValue (proportion), value) << proportion;

    // Speakers keep the model's skew.
    auto left = TestDevice::findIndexed (device.getSection (IDs::RoomCorrection), IDs::Channel, 1);
    auto frequency = TestDevice::findParam (TestDevice::findIndexed (left, IDs::Band, 0), IDs::freq);
    slider.setParameter (frequency, device.getService(), nullptr);
    // A room-correction band's frequency keeps the model's skew of 0.25.
    EXPECT_DOUBLE_EQ (slider.getSkewFactor(), 0.25);
}

TEST_F (SliderFixture, ScaleTexts)
{
    struct Case
    {
        double min, max;
        const char* unit;
        const char *minText, *maxText;
    };
    const Case cases[] = {{-20, 20, "dB", "-20", "+20"}, {20, 20000, "Hz", "20", "20k"}, {0, 10, "", "0", "10"},
                          {-96, 0, "dB", "-96", "0"},    {0.5, 10.5, "", "0.5", "10.5"}, {0, 1000, "", "0", "1000"},
                          {0, 1500, "", "0", "1.5k"},    {-0.5, 0.5, "", "-0.5", "0.5"}};

    // id is pre-incremented, so each case registers its own model from key 1001 up. The min is
    // also the default, and no interval or skew is given.
    int id = 1000;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.min) + " to " + std::to_string (c.max));
        device.getService()->createValueModel (
            FixtureValueModels::createRangeDescription (++id, {"f", c.min, c.max, c.min, {}, {}, c.unit, {}}));
        auto param = volume.createCopy();
        param.setProperty (IDs::key, id, nullptr);
        slider.setParameter (param, device.getService(), nullptr);

        // The scale texts are stored as component properties. A positive dB end gets a plus sign
        // and the unitless 0.5 does not. A unitless 1000 stays plain while 1500 reads 1.5k.
        EXPECT_EQ (slider.getProperties()["minLabel"].toString(), c.minText);
        EXPECT_EQ (slider.getProperties()["maxLabel"].toString(), c.maxText);
        EXPECT_EQ (slider.getProperties()["unitsLabel"].toString(), c.unit);
        EXPECT_EQ (slider.getTextValueSuffix(), c.unit);
    }

    // The names replace both end texts. displayUnits (false) empties the units text.
    slider.overrideMinMaxNames ("L", "R");
    slider.displayUnits (false);
    EXPECT_EQ (slider.getProperties()["minLabel"].toString(), "L");
    EXPECT_EQ (slider.getProperties()["maxLabel"].toString(), "R");
    EXPECT_EQ (slider.getProperties()["unitsLabel"].toString(), "");

    // A vertical bar draws no scale.
    ParameterSlider bar (juce::Slider::LinearBarVertical, juce::Slider::NoTextBox);
    bar.setParameter (volume, device.getService(), nullptr);
    EXPECT_FALSE (bar.getProperties().contains ("minLabel"));
}

TEST_F (SliderFixture, ValueTexts)
{
    // Frequencies from 1000 up read in k with one decimal, and a trailing .0 is dropped. 1049
    // reads 1k and 1050 reads 1.1k. Below 1000 the number stays plain, as 440.5 shows.
    const std::pair<double, const char*> frequencies[] = {{999, "999"},     {1000, "1k"},   {1049, "1k"},
                                                          {1050, "1.1k"},   {1500, "1.5k"}, {2000, "2k"},
                                                          {12345, "12.3k"}, {20000, "20k"}, {440.5, "440.5"}};
    slider.setDisplayFreqRange (true);

    for (const auto& [value, text] : frequencies)
        EXPECT_EQ (slider.getTextFromValue (value), text) << value;

    // JUCE's default text of a number: six significant digits.
    const std::pair<double, const char*> plain[] = {
        {1049, "1049"},      {-3.5, "-3.5"},         {0.71, "0.71"},       {0.1 + 0.2, "0.3"},          {-0.0, "0"},
        {5.0000000001, "5"}, {1234.5678, "1234.57"}, {2500000, "2.5e+06"}, {1.0e-7, "1e-07"},           {-1.0e-8, "0"},
        {-12.25, "-12.25"},  {19999.99, "20000"},    {123456.7, "123457"}, {0.000123456, "0.000123456"}};
    slider.setDisplayFreqRange (false);

    for (const auto& [value, text] : plain)
        EXPECT_EQ (slider.getTextFromValue (value), text) << value;
}

TEST_F (SliderFixture, AccessibilityValueCarriesTheUnitAndWritesLikeAUser)
{
    slider.setParameter (volume, device.getService(), nullptr);
    SliderAccessibilityHandler handler (slider);
    auto* value = handler.getValueInterface();
    ASSERT_NE (value, nullptr);
    EXPECT_EQ (handler.getRole(), juce::AccessibilityRole::slider);

    EXPECT_FALSE (value->isReadOnly());
    EXPECT_DOUBLE_EQ (value->getCurrentValue(), -30.0);
    // The accessible text appends the unit with no space between.
    EXPECT_EQ (value->getCurrentValueAsString(), "-30dB");
    const auto range = value->getRange();
    EXPECT_DOUBLE_EQ (range.getMinimumValue(), -128.0);
    EXPECT_DOUBLE_EQ (range.getMaximumValue(), 0.0);
    EXPECT_DOUBLE_EQ (range.getInterval(), 1.0);

    // An accessible write goes through the slider like a user's edit. It is constrained to -13 and
    // arrives at the node only once messages are pumped.
    value->setValueAsString ("-12.6");
    EXPECT_TRUE (pumpUntil ([&] { return nodeValue() == -13.0; }));

    // Turning off accessibility makes the value interface read-only.
    slider.setAccessible (false);
    EXPECT_TRUE (value->isReadOnly());
}

TEST_F (SliderFixture, ValuesOfTheWrongTypeAreIgnored)
{
    slider.setParameter (volume, device.getService(), nullptr);

    // Text, NaN, an array and infinity are all ignored, and the slider stays at -30.
    for (const auto& bad : {juce::var ("loud"), juce::var (std::nan ("")), juce::var (juce::Array<juce::var>{1, 2}),
                            juce::var (std::numeric_limits<double>::infinity())})
    {
        volume.setProperty (IDs::value, bad, nullptr);
        EXPECT_DOUBLE_EQ (slider.getValue(), -30.0);
    }

    // Huge numbers are clamped into the range by the slider, and never written back.
    volume.setProperty (IDs::value, 1.0e300, nullptr);
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.0);
    EXPECT_EQ (volume.getProperty (IDs::value), juce::var (1.0e300));

    // A void value at binding keeps the slider where it is.
    auto empty = volume.createCopy();
    empty.removeProperty (IDs::value, nullptr);
    slider.setValue (-45.0, juce::dontSendNotification);
    // Binding to a node with no value moves nothing and writes nothing. The slider keeps -45 and
    // the property stays absent.
    slider.setParameter (empty, device.getService(), nullptr);
    EXPECT_DOUBLE_EQ (slider.getValue(), -45.0);
    EXPECT_FALSE (empty.hasProperty (IDs::value));
}
} // namespace
