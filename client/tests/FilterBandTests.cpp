// One EQ band: its response at the band's sample rate, from parameters or the device's
// coefficients; the hold-off that keeps device values from the thumb under the user's hand; the
// thumb's visibility, label, selection, undo step and drag delay; bad values from the device.

#include "eq/CoefficientUtilities.h"
#include "eqeditor/FilterBand.h"
#include "testing/LogCapture.h"
#include "testing/MessagePump.h"
#include "testing/gui/EqTestChannel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
namespace IDs = shared::IDs;
using corvane::test::EqTestChannel;
using corvane::test::pumpUntil;

/** A mouse event of the thumb at a given time, so that the drag delay is tested without waiting. */
juce::MouseEvent thumbEvent (FilterBand::Thumb& thumb, juce::Point<float> position, juce::Time time,
                             juce::Time pressTime)
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, {},
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &thumb, &thumb, time, {18.0f, 18.0f}, pressTime, 1,
                             true);
}

double expectedResponse (double sampleRate, int type, float frequency, float gain, float quality, double hz)
{
    shared::Filter::BiquadCoefficients biquad{};
    shared::Filter::calculateBiquadFilter ((float) sampleRate, (shared::FilterIds::FilterTypeId) type, frequency, gain,
                                           quality, biquad);
    return shared::Filter::CoefficientUtilities::fequencyMagnitudeFromCoefficients (hz, biquad, sampleRate);
}

struct FilterBandTest : ::testing::Test
{
    EqTestChannel fixture;
    juce::UndoManager undo;
    bool changed = false;

    FilterBandTest() { fixture.setBand (0, 8, 1000, 6.0, 2.0); }

    std::unique_ptr<FilterBand> makeBand (int index = 0, bool coefficientMode = false)
    {
        return std::make_unique<FilterBand> (
            fixture.band (index), fixture.service(), [this] (FilterBand*) { changed = true; }, &undo,
            coefficientMode);
    }
};

TEST_F (FilterBandTest, ResponseIsTheSharedFiltersAtTheRateOfTheFirstCoefficientParameter)
{
    struct Case
    {
        const char* name;
        juce::StringArray removed;
        double rate;
    };

    const Case cases[] = {{"the flagship's four texts", {}, 44100.0},
                          {"no coefficient parameter", FilterBand::getCoefficientNames(), 44100.0},
                          {"coef48 first", {"coef44_1"}, 48000.0},
                          {"coef88_2 first", {"coef44_1", "coef48"}, 88200.0},
                          {"only coef96", {"coef44_1", "coef48", "coef88_2"}, 96000.0}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EqTestChannel channel;
        channel.setBand (0, 8, 1000, 6.0, 2.0);

        for (const auto& name : c.removed)
            channel.band (0).removeChild (channel.param (0, name), nullptr);

        auto band = std::make_unique<FilterBand> (channel.band (0), channel.service(), nullptr, nullptr, false);

        EXPECT_DOUBLE_EQ (band->getSampleRate(), c.rate);

        for (const double hz : {20.0, 1000.0, 15000.0, 21000.0})
            EXPECT_NEAR (band->getMagnitudeForFrequency ((float) hz),
                         expectedResponse (c.rate, 8, 1000.0f, 6.0f, 2.0f, hz), 1.0e-4)
                << hz << " Hz";
    }
}

TEST_F (FilterBandTest, CoefficientTextsAndResponsesThatAreNotFinite)
{
    const auto fromParameters = [] (double hz) { return expectedResponse (44100.0, 8, 1000.0f, 6.0f, 2.0f, hz); };
    const auto gainOf = [] (double linear) { return 20.0 * std::log10 (linear); };

    struct Case
    {
        const char* text;
        double hz;
        double expected;
    };

    // In coefficient mode exactly five finite numbers [b0, b1, b2, a1, a2] are used; anything
    // else falls back to the band's parameters. A zero of the response is -200 dB, an overflow
    // +200 dB.
    const Case cases[] = {{"[1.5, 0, 0, 0, 0]", 1000.0, gainOf (1.5)},
                          {"[1, 0, 0, -0.5, 0]", 0.0, gainOf (2.0)},
                          {"[1, 0, 0, 0]", 1000.0, fromParameters (1000.0)},
                          {"[1, 0, 0, 0, 0, 0]", 1000.0, fromParameters (1000.0)},
                          {"{\"b0\": 1}", 1000.0, fromParameters (1000.0)},
                          {"not json at all", 1000.0, fromParameters (1000.0)},
                          {"[\"1\", 0, 0, 0, 0]", 1000.0, fromParameters (1000.0)},
                          {"[1e999, 0, 0, 0, 0]", 1000.0, fromParameters (1000.0)},
                          {"[1, 2, 1, 0, 0]", 22050.0, -200.0},
                          {"[0, 0, 0, 0, 0]", 500.0, -200.0},
                          {"[1e300, 0, 0, 0, 0]", 500.0, 200.0}};

    auto band = makeBand (0, true);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        fixture.set (0, "coef44_1", c.text);
        EXPECT_NEAR (band->getMagnitudeForFrequency ((float) c.hz), c.expected, 1.0e-3);
    }

    // An empty text is reported and changes nothing.
    fixture.set (0, "coef44_1", "[2, 0, 0, 0, 0]");
    corvane::test::LogCapture log;
    fixture.set (0, "coef44_1", "");
    EXPECT_TRUE (log.hasLine ("FilterBand Error: Empty coef data!")) << log.all();
    EXPECT_NEAR (band->getMagnitudeForFrequency (1000.0f), gainOf (2.0), 1.0e-3);

    // Outside coefficient mode the texts are not used.
    EXPECT_NEAR (makeBand (0, false)->getMagnitudeForFrequency (1000.0f), fromParameters (1000.0), 1.0e-4);

    // Mute reaches minus infinity; a type the devices do not have draws flat.
    const std::pair<int, double> types[] = {{14, -200.0}, {15, 0.0}, {99, 0.0}, {-3, 0.0}};

    for (const auto& [type, expected] : types)
    {
        fixture.set (0, IDs::filterType, type);
        EXPECT_FLOAT_EQ (makeBand()->getMagnitudeForFrequency (1000.0f), (float) expected) << "type " << type;
    }

    const std::pair<double, float> finite[] = {{-std::numeric_limits<double>::infinity(), -200.0f},
                                               {std::numeric_limits<double>::infinity(), 200.0f},
                                               {std::numeric_limits<double>::quiet_NaN(), 0.0f},
                                               {-3.5, -3.5f}};

    for (const auto& [decibels, expected] : finite)
        EXPECT_EQ (FilterBand::toFiniteDecibels (decibels), expected) << decibels;
}

TEST_F (FilterBandTest, ABandWithoutAllFourParametersDrawsFlat)
{
    for (const auto* missing : {"F", "G", "Q", "T"})
    {
        SCOPED_TRACE (missing);
        EqTestChannel channel;
        channel.setBand (0, 8, 1000, 6.0, 2.0);
        auto node = channel.band (0);
        node.removeChild (channel.param (0, missing), nullptr);
        FilterBand band (node, channel.service(), nullptr, nullptr, false);
        EXPECT_EQ (band.getMagnitudeForFrequency (1000.0f), 0.0f);

        // The thumb cannot be placed without a frequency and a gain.
        EXPECT_EQ (band.getThumb().isVisible(), juce::String (missing) != "F" && juce::String (missing) != "G");
    }
}

TEST_F (FilterBandTest, DeviceValuesWaitForTheDragAndTheHoldOff)
{
    auto band = makeBand();
    auto& thumb = band->getThumb();
    const auto now = juce::Time::getCurrentTime();

    // While the thumb is held, device values are recorded but not shown.
    thumb.mouseDown (thumbEvent (thumb, {18.0f, 18.0f}, now, now));
    fixture.set (0, IDs::freq, 2000);
    EXPECT_EQ (band->getFrequency(), 1000.0f);

    // The user's edit beyond the range is shown as given and written constrained; a device value
    // meanwhile waits.
    band->setFrequency (30000);
    band->setGain (4.0f);
    fixture.set (0, IDs::gain, 5.0);
    thumb.mouseUp (thumbEvent (thumb, {18.0f, 18.0f}, now, now));
    EXPECT_EQ ((int) fixture.param (0, IDs::freq)[IDs::value], 20000);
    EXPECT_EQ (band->getFrequency(), 30000.0f);
    EXPECT_EQ (band->getGain(), 4.0f);

    // 250 ms after the last edit the device's values are shown, the frequency constrained.
    ASSERT_TRUE (pumpUntil ([&] { return band->getFrequency() == 20000.0f; }));
    EXPECT_FLOAT_EQ (band->getGain(), 5.0f);

    // Quality takes no notice of a held thumb, only of the hold-off.
    thumb.mouseDown (thumbEvent (thumb, {18.0f, 18.0f}, now, now));
    fixture.set (0, IDs::quality, 3.0);
    EXPECT_DOUBLE_EQ (band->getQuality(), 3.0);
    thumb.mouseUp (thumbEvent (thumb, {18.0f, 18.0f}, now, now));

    // Device values outside the ranges are shown constrained.
    fixture.set (0, IDs::freq, 50000);
    fixture.set (0, IDs::gain, -40.0);
    fixture.set (0, IDs::quality, 0.0);
    EXPECT_EQ (band->getFrequency(), 20000.0f);
    EXPECT_FLOAT_EQ (band->getGain(), -12.0f);
    EXPECT_FLOAT_EQ ((float) band->getQuality(), 0.5f);
}

TEST_F (FilterBandTest, AKnobEditIsNotUndoneByALateEcho)
{
    auto band = makeBand();

    // An edit without the thumb (a knob), then the device's late echoes of the values before it.
    band->setFrequency (2000);
    band->setGain (3.0f);
    fixture.set (0, IDs::freq, 1000);
    fixture.set (0, IDs::gain, 6.0);
    EXPECT_EQ (band->getFrequency(), 2000.0f);
    EXPECT_EQ (band->getGain(), 3.0f);

    // Once the hold-off is over the band shows where the device is.
    fixture.set (0, IDs::freq, 1500);
    fixture.set (0, IDs::gain, -2.0);
    EXPECT_TRUE (pumpUntil ([&] { return band->getFrequency() == 1500.0f; }));
    EXPECT_FLOAT_EQ (band->getGain(), -2.0f);
}

TEST_F (FilterBandTest, AThumbHeldStillPastTheHoldOffStaysUnderTheHand)
{
    auto band = makeBand();
    auto& thumb = band->getThumb();
    const auto now = juce::Time::getCurrentTime();

    thumb.mouseDown (thumbEvent (thumb, {18.0f, 18.0f}, now, now));
    band->setFrequency (3000);
    band->setGain (-4.0f);
    fixture.set (0, IDs::freq, 1200);
    fixture.set (0, IDs::gain, 2.0);

    // The hand rests on the thumb longer than the hold-off: the thumb stays where it was put.
    ASSERT_TRUE (corvane::test::pumpPastDelay (FilterBand::holdOffMs));
    EXPECT_EQ (band->getFrequency(), 3000.0f);
    EXPECT_EQ (band->getGain(), -4.0f);

    // Let go, it takes the device's values.
    thumb.mouseUp (thumbEvent (thumb, {18.0f, 18.0f}, now, now));
    EXPECT_TRUE (pumpUntil ([&] { return band->getFrequency() == 1200.0f; }));
    EXPECT_FLOAT_EQ (band->getGain(), 2.0f);
}

TEST_F (FilterBandTest, TypeDecidesTheThumbAndItsLabel)
{
    struct Case
    {
        std::vector<int> types; // the band's type at binding, then as the device changes it
        bool visible;
        const char* label;
    };

    const Case cases[] = {{{8}, true, ""},     {{11}, false, ""},   {{11, 8}, true, ""},  {{5}, true, "LS"},
                          {{4}, true, "LS"},   {{7}, true, "HS"},   {{6, 8}, true, ""},   {{4, 11}, false, ""},
                          {{8, 6}, true, "HS"}, {{6, 7}, true, "HS"}, {{8, 11, 8}, true, ""}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::JSON::toString (juce::Array<juce::var> (c.types.data(), (int) c.types.size())));
        fixture.set (0, IDs::filterType, c.types.front());
        auto band = makeBand();

        for (size_t i = 1; i < c.types.size(); ++i)
            fixture.set (0, IDs::filterType, c.types[i]);

        auto& label = band->getThumb().getLabel();
        EXPECT_EQ (band->getType(), c.types.back());
        EXPECT_EQ (band->getThumb().isVisible(), c.visible);
        EXPECT_EQ (label.getText(), juce::String (c.label));
        EXPECT_EQ (label.isVisible(), juce::String (c.label).isNotEmpty());
    }

    // Coefficient mode hides every thumb.
    auto band = makeBand();
    band->setCoefficientMode (true);
    EXPECT_FALSE (band->getThumb().isVisible());
    band->setCoefficientMode (false);
    EXPECT_TRUE (band->getThumb().isVisible());
}

TEST_F (FilterBandTest, EachPressIsOneUndoStepAndSelectsTheBand)
{
    auto band = makeBand();
    FilterBand* selected = nullptr;
    band->selectedCallback = [&] (FilterBand* b) { selected = b; };
    auto& thumb = band->getThumb();
    const auto now = juce::Time::getCurrentTime();

    thumb.mouseDown (thumbEvent (thumb, {18.0f, 18.0f}, now, now));
    EXPECT_EQ (selected, band.get());
    EXPECT_TRUE (thumb.isSelected());
    band->setGain (3.0f);
    thumb.mouseUp (thumbEvent (thumb, {18.0f, 18.0f}, now, now));

    thumb.mouseDown (thumbEvent (thumb, {18.0f, 18.0f}, now, now));
    band->setFrequency (500);
    band->setGain (-6.0f);
    thumb.mouseUp (thumbEvent (thumb, {18.0f, 18.0f}, now, now));
    EXPECT_TRUE (thumb.isSelected());

    ASSERT_TRUE (undo.undo());
    EXPECT_EQ ((int) fixture.param (0, IDs::freq)[IDs::value], 1000);
    EXPECT_DOUBLE_EQ ((double) fixture.param (0, IDs::gain)[IDs::value], 3.0);
}

TEST_F (FilterBandTest, ADragMovesTheThumbOnlyAfterTheDelayAndInsideItsRectangle)
{
    auto band = makeBand();
    auto& thumb = band->getThumb();
    thumb.constraint.setConstraints ({20, 20, 100, 50});
    thumb.setCentrePosition (50, 40);
    std::vector<juce::Point<double>> dragged;
    thumb.dragCallback = [&] (juce::Point<double> centre) { dragged.push_back (centre); };

    const auto pressed = juce::Time::getCurrentTime();
    thumb.mouseDown (thumbEvent (thumb, {18.0f, 18.0f}, pressed, pressed));
    thumb.mouseDrag (thumbEvent (thumb, {28.0f, 18.0f}, pressed + juce::RelativeTime (0.1), pressed));
    EXPECT_EQ (thumb.getBounds().getCentre(), juce::Point<int> (50, 40));
    EXPECT_TRUE (dragged.empty());

    thumb.mouseDrag (thumbEvent (thumb, {28.0f, 13.0f}, pressed + juce::RelativeTime (0.2), pressed));
    EXPECT_EQ (thumb.getBounds().getCentre(), juce::Point<int> (60, 35));
    ASSERT_EQ (dragged.size(), 1u);
    EXPECT_EQ (dragged.back(), juce::Point<double> (60.0, 35.0));

    // Far beyond the rectangle the centre stays on its edge.
    thumb.mouseDrag (thumbEvent (thumb, {500.0f, -300.0f}, pressed + juce::RelativeTime (0.3), pressed));
    EXPECT_EQ (thumb.getBounds().getCentre(), juce::Point<int> (120, 20));
    thumb.mouseUp (thumbEvent (thumb, {0.0f, 0.0f}, pressed + juce::RelativeTime (0.3), pressed));
    EXPECT_FALSE (thumb.isDragging());
}
} // namespace
