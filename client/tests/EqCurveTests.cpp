// The EQ curve on a channel of the published flagship: the mapping, building the bands and the
// navigation list, rebuilds posted after the triggering call, the summed response, stepping,
// adding and retiring bands, the disabled state and sizes too small for a plot.

#include "eq/CoefficientUtilities.h"
#include "eqeditor/EqCurve.h"
#include "testing/MessagePump.h"
#include "testing/gui/EqTestChannel.h"
#include "testing/gui/OffscreenRenderer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
namespace IDs = shared::IDs;
using corvane::test::EqTestChannel;
using corvane::test::pumpUntil;

// Keeps only the points of startNewSubPath and lineTo elements. closePath carries no point, so a
// closed path with n vertices yields n points.
std::vector<juce::Point<float>> pointsOf (const juce::Path& path)
{
    std::vector<juce::Point<float>> points;
    juce::Path::Iterator it (path);

    while (it.next())
        if (it.elementType == juce::Path::Iterator::startNewSubPath || it.elementType == juce::Path::Iterator::lineTo)
            points.emplace_back (it.x1, it.y1);

    return points;
}

// Looks only at the final element: the path counts as closed when its last element is closePath.
bool isClosed (const juce::Path& path)
{
    juce::Path::Iterator it (path);
    bool closed = false;

    while (it.next())
        closed = it.elementType == juce::Path::Iterator::closePath;

    return closed;
}

/** Whether the thumb is on the curve and visible. */
bool isShown (const juce::Component& thumb, const juce::Component& curve)
{
    // A thumb counts as shown only while it is visible and parented directly to this curve.
    return thumb.isVisible() && thumb.getParentComponent() == &curve;
}

/** Whether the component takes clicks itself and for its children. */
bool intercepts (const juce::Component& component)
{
    // Both flags must be set; setEnabled (false) is expected to clear them so that clicks pass
    // through.
    bool self = false, children = false;
    component.getInterceptsMouseClicks (self, children);
    return self && children;
}

// Designs one biquad and reads its magnitude at hz. The tests sum these per column in dB, which is
// how the curve's response values are compared.
double expectedResponse (double sampleRate, int type, float frequency, float gain, float quality, double hz)
{
    shared::Filter::BiquadCoefficients biquad{};
    shared::Filter::calculateBiquadFilter ((float) sampleRate, (shared::FilterIds::FilterTypeId) type, frequency, gain,
                                           quality, biquad);
    return shared::Filter::CoefficientUtilities::fequencyMagnitudeFromCoefficients (hz, biquad, sampleRate);
}

/** A labelled curve, 730 x 400, on the fixture channel, recording the band-selected calls. */
struct CurveOnChannel
{
    // Declared first, so the channel exists before the curve and is destroyed after it.
    EqTestChannel fixture;
    juce::UndoManager undo;
    EqCurve curve{true};
    std::vector<int> selections;

    CurveOnChannel()
    {
        curve.setSize (730, 400);
        // Records every selection in order, so tests can check both the last one and how many
        // fired.
        curve.bandSelectedCallback = [this] (int index) { selections.push_back (index); };
    }

    void bind() { curve.setModel (fixture.channel, fixture.service(), &undo); }

    std::vector<int> navigationIndices() const
    {
        std::vector<int> indices;

        for (const auto* band : curve.getNavigationList())
            indices.push_back (band->getIndex());

        return indices;
    }

    // Looks bands up by device index, not by position, and returns nullptr when no band carries
    // that index.
    FilterBand* band (int index) const
    {
        for (int i = 0; i < curve.getNumFilterBands(); ++i)
            if (curve.getFilterBand (i)->getIndex() == index)
                return curve.getFilterBand (i);

        return nullptr;
    }

    int currentIndex() const
    {
        // -100 stands for no selection and cannot collide with -1, which bands without an index
        // report.
        return curve.getSelectedFilterBand() != nullptr ? curve.getSelectedFilterBand()->getIndex() : -100;
    }

    void setVisibleParam (int index, bool visible) const
    {
        // Appends a new visible param node to the band, which the curve then reads when binding.
        juce::ValueTree param (IDs::param);
        param.setProperty (IDs::name, IDs::visible, nullptr);
        param.setProperty (IDs::value, visible, nullptr);
        fixture.band (index).appendChild (param, nullptr);
    }
};

// Mixes the channel fixture into the gtest fixture, so TEST_F bodies use its members unqualified.
struct EqCurveTest : ::testing::Test, CurveOnChannel
{
};

std::vector<int> range (int from, int to)
{
    std::vector<int> values;

    for (int i = from; i <= to; ++i)
        values.push_back (i);

    return values;
}

TEST (EqCurveMapping, CoordinatesAndTheirInverse)
{
    struct Case
    {
        bool labelled;
        int width, height;
        float margin, plotWidth, plotHeight;
        std::vector<std::pair<int, float>> xs;   // frequency -> x (0 Hz and below: the left edge)
        std::vector<std::pair<float, float>> ys; // dB -> y
    };

    // With labels, the margin is 15 pixels up to 730 wide and 20 pixels at 1000 wide; the plot is
    // the size less two margins. X is logarithmic from 18 Hz to 22 kHz, so 1000 Hz gives 15 + 700
    // × ln (1000 / 18) / ln (22000 / 18) ≈ 15 + 700 × 0.5652 ≈ 410.61. Y is linear from +16 dB at
    // the top to -16 dB at the bottom, so 0 dB on a plot 320 high is row 160.
    const Case cases[] = {
        {true, 730, 400, 15.0f, 700.0f, 370.0f, {{18, 15.0f}, {22000, 715.0f}, {1000, 410.61f}}, {{16.0f, 15.0f}}},
        {true, 730, 400, 15.0f, 700.0f, 370.0f, {{0, 15.0f}, {-40, 15.0f}}, {}},
        {false, 700, 320, 0.0f, 700.0f, 320.0f, {{18, 0.0f}}, {{16.0f, 0.0f}, {0.0f, 160.0f}, {-16.0f, 320.0f}}},
        {false, 700, 320, 0.0f, 700.0f, 320.0f, {{0, 0.0f}}, {}},
        {true, 1000, 400, 20.0f, 960.0f, 360.0f, {{18, 20.0f}, {22000, 980.0f}}, {{0.0f, 200.0f}}},
        {true, 600, 300, 15.0f, 570.0f, 270.0f, {{22000, 585.0f}}, {{-16.0f, 285.0f}}}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height) + (c.labelled ? " labelled" : ""));
        EqCurve curve (c.labelled);
        curve.setSize (c.width, c.height);
        EXPECT_FLOAT_EQ (curve.getMargin(), c.margin);
        EXPECT_FLOAT_EQ (curve.getPlotWidth(), c.plotWidth);
        EXPECT_FLOAT_EQ (curve.getPlotHeight(), c.plotHeight);

        for (const auto& [frequency, x] : c.xs)
        {
            EXPECT_NEAR (curve.getXCoordinateForFrequency (frequency), x, 0.01f) << frequency << " Hz";
            const auto shown = juce::jmax (frequency, 18); // the lowest frequency the plot shows
            // The inverse of a clamped x gives back 18 Hz, checked with a relative tolerance of
            // 1e-4.
            EXPECT_NEAR (curve.getFrequencyForXCoordinate (curve.getXCoordinateForFrequency (frequency)), (float) shown,
                         shown * 1.0e-4f);
        }

        for (const auto& [decibels, y] : c.ys)
        {
            EXPECT_NEAR (curve.getYCoordinateForDB (decibels), y, 1.0e-4f) << decibels << " dB";
            EXPECT_NEAR (curve.getDBForYCoordinate (y), decibels, 1.0e-4f);
        }
    }
}

TEST_F (EqCurveTest, TheDevicesLayoutLeadsWithTheLowShelfAndClosesWithTheHighShelf)
{
    // The shelves get types 4 and 6, and band 0 is the only user band, at 1 kHz, +6 dB and quality
    // 2.
    fixture.setUnusedWithShelves (4, 6);
    fixture.setBand (0, 8, 1000, 6.0, 2.0);
    bind();

    // Navigation leads with index 16 and ends with 18, with user slots 0 to 15 in between. Slot 16
    // starts out current and is reported through the callback.
    auto expected = range (0, 15);
    expected.insert (expected.begin(), 16);
    expected.push_back (18);
    EXPECT_EQ (navigationIndices(), expected);
    EXPECT_EQ (currentIndex(), 16);
    EXPECT_EQ (selections.back(), 16);
    EXPECT_TRUE (band (16)->getThumb().isSelected());
    ASSERT_EQ (curve.getNumFilterBands(), 20);

    // The second shelf of each kind has no place, but every band adds to the sum.
    for (const auto& [index, shown] :
         {std::pair{0, true}, {1, false}, {16, true}, {17, false}, {18, true}, {19, false}})
    {
        EXPECT_EQ (isShown (band (index)->getThumb(), curve), shown) << "band " << index;
    }

    // One point per plot column: the labelled curve 730 wide has 700 columns.
    const auto points = pointsOf (curve.getCurvePath());
    ASSERT_EQ ((int) points.size(), 700);

    for (const int column : {0, 123, 400, 699})
    {
        // Maps a column to a frequency on the log scale: column 0 is 18 Hz, and column 700 would
        // be 22 kHz.
        const double hz = 18.0 * std::exp (column / 700.0 * std::log (22000.0 / 18.0));
        double sum = expectedResponse (44100.0, 8, 1000.0f, 6.0f, 2.0f, hz);

        // Adds the four shelf slots as the fixture sets them up, each at quality 0.7. The other
        // unused slots are left out of the sum, so they must add 0 dB.
        for (const auto& [type, frequency, gain] :
             {std::tuple{4, 100.0f, 3.0f}, {4, 120.0f, 0.0f}, {6, 8000.0f, -3.0f}, {6, 9000.0f, 0.0f}})
            sum += expectedResponse (44100.0, type, frequency, gain, 0.7f, hz);

        EXPECT_NEAR (points[(size_t) column].y, curve.getYCoordinateForDB ((float) sum), 1.0e-2f) << column;
        EXPECT_FLOAT_EQ (points[(size_t) column].x, 15.0f + (float) column);
    }

    // The fill closes the area between the sum and the 0 dB line.
    const auto fill = pointsOf (curve.getFillPath());
    // 700 curve points, plus two points on the 0 dB line: first at the last column, x 714, then
    // back at x 15, before the path closes.
    ASSERT_EQ ((int) fill.size(), 702);
    EXPECT_EQ (fill[700], juce::Point<float> (714.0f, curve.getYCoordinateForDB (0.0f)));
    EXPECT_EQ (fill[701], juce::Point<float> (15.0f, curve.getYCoordinateForDB (0.0f)));
    EXPECT_TRUE (isClosed (curve.getFillPath()));
}

TEST (EqCurveBinding, WhichBandsAreBuiltAndNavigable)
{
    struct Case
    {
        const char* name;
        std::function<void (CurveOnChannel&)> prepare;
        int bands;
        std::vector<int> navigation;
    };

    // Wraps a list of user indices with 16 first and 18 last, the order navigation gives them.
    const auto shelvesAround = [] (std::vector<int> inner)
    {
        inner.insert (inner.begin(), 16);
        inner.push_back (18);
        return inner;
    };

    // Returns an edit that writes the limit on the room-correction node above the channel, where
    // the curve is expected to read it.
    const auto limit = [] (const juce::var& value)
    {
        return [value] (CurveOnChannel& t)
        { t.fixture.roomCorrection.setProperty (IDs::maxNumFilterBands, value, nullptr); };
    };

    // An invisible band is neither built nor counted, so index 4 enters under a limit of 4. A band
    // without a type is not built but still counts, so navigation stops at 3. The text "3 bands"
    // reads as 3. In coefficient mode every slot is built, invisible ones too, and navigation
    // lists user slots only.
    const Case cases[] = {{"limit 4 from the parent", limit (4), 20, shelvesAround ({0, 1, 2, 3})},
                          {"limit 0", limit (0), 20, shelvesAround ({})},
                          {"negative limit", limit (-3), 20, shelvesAround ({})},
                          {"limit as text", limit ("3 bands"), 20, shelvesAround ({0, 1, 2})},
                          {"invisible band skipped without counting",
                           [&] (CurveOnChannel& t)
                           {
                               limit (4) (t);
                               t.setVisibleParam (2, false);
                           },
                           19, shelvesAround ({0, 1, 3, 4})},
                          {"band without type dropped but counted",
                           [&] (CurveOnChannel& t)
                           {
                               limit (4) (t);
                               t.fixture.band (1).removeChild (t.fixture.param (1, IDs::filterType), nullptr);
                           },
                           19, shelvesAround ({0, 2, 3})},
                          {"coefficient mode: every band, no places for shelves, no thumbs",
                           [&] (CurveOnChannel& t)
                           {
                               limit (4) (t);
                               t.setVisibleParam (2, false);
                               shared::ValueTreeHelpers::getParameter (t.fixture.channel, IDs::coefficientMode, false)
                                   .setProperty (IDs::value, 1, nullptr);
                           },
                           20,
                           {0, 1, 2, 3}}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        CurveOnChannel t;
        // Default setUnusedWithShelves, with band 0 as the one user band.
        t.fixture.setUnusedWithShelves();
        t.fixture.setBand (0, 8, 1000);
        c.prepare (t);
        t.bind();
        EXPECT_EQ (t.curve.getNumFilterBands(), c.bands);
        EXPECT_EQ (t.navigationIndices(), c.navigation);
        // Band 0's thumb is visible exactly when the curve is not in coefficient mode.
        EXPECT_EQ (t.band (0)->getThumb().isVisible(), !t.curve.isCoefficientMode());

        if (t.curve.isCoefficientMode())
        {
            for (int i = 0; i < t.curve.getNumFilterBands(); ++i)
                EXPECT_FALSE (t.curve.getFilterBand (i)->getThumb().isVisible());
        }
    }
}

TEST_F (EqCurveTest, RebuildsRunOnceAfterTheTriggeringCallReturned)
{
    fixture.setUnusedWithShelves();
    fixture.setBand (0, 8, 1000);
    bind();
    auto coefficientMode = shared::ValueTreeHelpers::getParameter (fixture.channel, IDs::coefficientMode, false);
    // The node must exist, or the triggers below would change nothing.
    ASSERT_TRUE (coefficientMode.isValid());

    struct Trigger
    {
        const char* name;
        std::function<void()> fire;
        bool coefficientModeAfter;
    };

    // These changes restructure the bands: turning the mode on or off, a user band becoming a high
    // shelf, and three changes within one turn of the message loop, which must cost only one
    // rebuild.
    const Trigger triggers[] = {
        {"coefficient mode on", [&] { coefficientMode.setProperty (IDs::value, 1, nullptr); }, true},
        {"coefficient mode off", [&] { coefficientMode.setProperty (IDs::value, 0, nullptr); }, false},
        {"a user band turned into a high shelf", [&] { fixture.set (0, IDs::filterType, 7); }, false},
        {"both in one turn of the loop",
         [&]
         {
             fixture.set (0, IDs::filterType, 8);
             fixture.set (1, IDs::filterType, 5);
             coefficientMode.setProperty (IDs::value, 1, nullptr);
         },
         true}};

    for (const auto& trigger : triggers)
    {
        SCOPED_TRACE (trigger.name);
        const auto* before = curve.getFilterBand (0);
        const auto selectionsBefore = selections.size();
        trigger.fire();

        // The bands whose callbacks fired are still there when the call returns.
        EXPECT_EQ (curve.getFilterBand (0), before);
        // No selection is reported before the posted rebuild runs.
        EXPECT_EQ (selections.size(), selectionsBefore);

        // Pumps until the rebuild's selection arrives, then drains two further posted rounds.
        // Exactly one more selection shows that the changes were coalesced into one rebuild.
        ASSERT_TRUE (pumpUntil ([&] { return selections.size() > selectionsBefore; }));
        ASSERT_TRUE (corvane::test::pumpPosted (2));
        EXPECT_EQ (selections.size(), selectionsBefore + 1);
        EXPECT_EQ (curve.isCoefficientMode(), trigger.coefficientModeAfter);
    }

    // Another type recomputes the band in place.
    coefficientMode.setProperty (IDs::value, 0, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return !curve.isCoefficientMode(); }));
    const auto* before = curve.getFilterBand (2);
    const auto selectionsBefore = selections.size();
    // Changing band 2 to another user type recomputes it without a rebuild: after pumping, the
    // pointer is the same and no selection has been reported.
    fixture.set (2, IDs::filterType, 8);
    ASSERT_TRUE (corvane::test::pumpPosted (2));
    EXPECT_EQ (curve.getFilterBand (2), before);
    EXPECT_EQ (selections.size(), selectionsBefore);
}

TEST_F (EqCurveTest, APendingRebuildDiesWithTheCurve)
{
    fixture.setUnusedWithShelves();
    // Built on the heap so it can be destroyed while the rebuild posted by the type change is
    // still queued. Pumping afterwards must not reach the deleted curve.
    auto doomed = std::make_unique<EqCurve> (true);
    doomed->setSize (730, 400);
    doomed->setModel (fixture.channel, fixture.service(), &undo);
    fixture.set (0, IDs::filterType, 4);
    doomed.reset();
    EXPECT_TRUE (corvane::test::pumpPosted (2));
}

TEST_F (EqCurveTest, ColumnsFollowEachBandsRateAndMode)
{
    fixture.setUnusedWithShelves (11, 11);
    fixture.setBand (0, 8, 1000, 6.0, 2.0);
    fixture.setBand (1, 8, 15000, -9.0, 1.0);
    fixture.setBand (2, 8, 3000, 3.0, 4.0);

    // Band 1 loses its three lower-rate coefficient params and is expected at 96 kHz. Band 0 loses
    // every name from getCoefficientNames and falls back to 44.1 kHz.
    for (const auto* name : {"coef44_1", "coef48", "coef88_2"})
        fixture.band (1).removeChild (fixture.param (1, name), nullptr);

    for (const auto& name : FilterBand::getCoefficientNames())
        fixture.band (0).removeChild (fixture.param (0, name), nullptr);

    bind();

    struct Case
    {
        int index;
        double rate;
        float frequency, gain, quality;
    };

    for (const auto& c : {Case{0, 44100.0, 1000.0f, 6.0f, 2.0f}, Case{1, 96000.0, 15000.0f, -9.0f, 1.0f}})
    {
        // responses holds one value per plot column, 700 here.
        const auto& responses = band (c.index)->responses;
        ASSERT_EQ (responses.size(), 700u);

        for (const int column : {0, 350, 650, 699})
        {
            const double hz = 18.0 * std::exp (column / 700.0 * std::log (22000.0 / 18.0));
            EXPECT_NEAR (responses[(size_t) column], expectedResponse (c.rate, 8, c.frequency, c.gain, c.quality, hz),
                         1.0e-3)
                << "band " << c.index << " column " << column;
        }
    }

    // In coefficient mode five coefficients are used; four fall back to the parameters.
    fixture.set (2, "coef44_1", "[1.5, 0, 0, 0, 0]");
    fixture.set (1, "coef96", "[1, 0, 0, 0]");
    shared::ValueTreeHelpers::getParameter (fixture.channel, IDs::coefficientMode, false)
        .setProperty (IDs::value, 1, nullptr);
    // The mode switch is applied by a posted rebuild, so the test pumps until it lands.
    ASSERT_TRUE (pumpUntil ([&] { return curve.isCoefficientMode(); }));

    for (const auto value : band (2)->responses)
        ASSERT_NEAR (value, 20.0 * std::log10 (1.5), 1.0e-4);

    const double hz = 18.0 * std::exp (650 / 700.0 * std::log (22000.0 / 18.0));
    EXPECT_NEAR (band (1)->responses[650], expectedResponse (96000.0, 8, 15000.0f, -9.0f, 1.0f, hz), 1.0e-3);
}

TEST_F (EqCurveTest, StepsByFrequencyWrapAroundAndSkipHiddenThumbs)
{
    fixture.setUnusedWithShelves();
    // The frequencies are out of index order, so stepping by frequency (200, 500, 1000, 2000)
    // differs from stepping by index.
    const std::pair<int, int> userBands[] = {{0, 500}, {1, 200}, {2, 2000}, {3, 1000}};

    for (const auto& [index, frequency] : userBands)
        fixture.setBand (index, 8, frequency);

    fixture.setBand (4, 11, 1500); // an unused slot between them
    bind();
    // Index 16 is current right after binding.
    ASSERT_EQ (currentIndex(), 16);

    // From 16, stepping by rising frequency gives 1, 0, 3 and 2, then 18, then round to 16 and 1
    // again. Slot 4 is unused and never visited.
    for (const int expected : {1, 0, 3, 2, 18, 16, 1})
    {
        curve.selectNextFilterBand();
        EXPECT_EQ (currentIndex(), expected);
        EXPECT_EQ (selections.back(), expected);
        EXPECT_TRUE (band (expected)->getThumb().isSelected());
    }

    // Backwards from 1 the order reverses and wraps the other way: 16, 18, 2, 3, 0.
    for (const int expected : {16, 18, 2, 3, 0})
    {
        curve.selectPreviousFilterBand();
        EXPECT_EQ (currentIndex(), expected);
    }

    // Each step opens an undo step of its own, as a press would.
    band (0)->setGain (2.0f);
    curve.selectNextFilterBand();
    band (3)->setGain (4.0f);
    undo.undo();
    EXPECT_DOUBLE_EQ ((double) fixture.param (0, IDs::gain)[IDs::value], 2.0);
    EXPECT_DOUBLE_EQ ((double) fixture.param (3, IDs::gain)[IDs::value], 0.0);

    // The first unused slot below the limit becomes current.
    curve.selectNewFilterBand();
    EXPECT_EQ (currentIndex(), 4);
    EXPECT_EQ (selections.back(), 4);
}

TEST (EqCurveRemoval, RetiresUserBandsAndSelectsTheNearestBandInUse)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, int>> userBands; // index, frequency
        bool shelves;
        int current;
        int retired;   // -1: nothing retired
        int successor; // -1: no band current afterwards
    };

    // Removing the band at 1000 Hz hands over to the band at 500 Hz, index 0. A sole user band
    // hands over to shelf 16, and with no shelves nothing stays current and no selection is
    // reported. A shelf or an unused slot is not retired and stays current.
    const Case cases[] = {{"nearest user band", {{0, 500}, {1, 200}, {2, 2000}, {3, 1000}}, true, 3, 3, 0},
                          {"only user band among shelves selects the nearest shelf", {{0, 1000}}, true, 0, 0, 16},
                          {"only band in use", {{0, 1000}}, false, 0, 0, -1},
                          {"a shelf is not removed", {{0, 1000}}, true, 16, -1, 16},
                          {"an unused slot is not removed", {}, true, 0, -1, 0}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        CurveOnChannel t;
        // Types 4 and 6 give the shelf slots; 11 for both leaves no shelf in use.
        t.fixture.setUnusedWithShelves (c.shelves ? 4 : 11, c.shelves ? 6 : 11);

        for (const auto& [index, frequency] : c.userBands)
            t.fixture.setBand (index, 8, frequency);

        t.bind();

        // An unused slot becomes current through selectNewFilterBand. Otherwise, a press on the
        // band's thumb is simulated through its mouseDownCallback.
        if (c.userBands.empty())
            t.curve.selectNewFilterBand();
        else
            t.curve.getFilterBand (c.current)->getThumb().mouseDownCallback (
                &t.curve.getFilterBand (c.current)->getThumb());

        ASSERT_EQ (t.currentIndex(), c.current);
        const auto selectionsBefore = t.selections.size();
        t.curve.removeCurrentFilterBand();

        if (c.retired >= 0)
        {
            // Retiring a band writes type 11 to its slot and hides its thumb.
            EXPECT_EQ ((int) t.fixture.param (c.retired, IDs::filterType)[IDs::value], 11);
            EXPECT_FALSE (t.band (c.retired)->getThumb().isVisible());

            // The retirement is one undo step.
            t.undo.undo();
            EXPECT_EQ ((int) t.fixture.param (c.retired, IDs::filterType)[IDs::value], 8);
        }

        if (c.successor < 0)
        {
            EXPECT_EQ (t.curve.getSelectedFilterBand(), nullptr);
            EXPECT_EQ (t.selections.size(), selectionsBefore);
        }
        else
        {
            EXPECT_EQ (t.currentIndex(), c.successor);
            EXPECT_TRUE (t.band (c.successor)->getThumb().isSelected());
        }

        // Stepping with no current band starts from the first band.
        t.curve.selectNextFilterBand();
    }
}

TEST_F (EqCurveTest, DisabledShowsABlurredPictureAndLetsClicksThrough)
{
    fixture.setUnusedWithShelves();
    fixture.setBand (0, 8, 1000, 6.0, 2.0);
    bind();

    curve.setEnabled (false);
    EXPECT_TRUE (curve.hasDisabledOverlay());
    // While disabled, neither the curve nor its children take clicks, so clicks reach whatever
    // lies below.
    EXPECT_FALSE (intercepts (curve));

    for (int i = 0; i < curve.getNumFilterBands(); ++i)
        EXPECT_FALSE (isShown (curve.getFilterBand (i)->getThumb(), curve)) << i;

    // A slot the device brings into use while the curve is disabled stays hidden.
    fixture.set (5, IDs::filterType, 8);
    EXPECT_FALSE (band (5)->getThumb().isVisible());

    curve.setEnabled (true);
    EXPECT_FALSE (curve.hasDisabledOverlay());
    EXPECT_TRUE (intercepts (curve));

    // Enabling shows slot 5's new thumb along with those of 0, 16 and 18.
    for (const int index : {0, 5, 16, 18})
        EXPECT_TRUE (band (index)->getThumb().isVisible()) << index;

    // The plot is the summed response again, not the flat line of the picture.
    EXPECT_EQ (pointsOf (curve.getCurvePath()).size(), 700u);
    // Column 400 sits near 1 kHz, so the +6 dB peak must lie above the 5 dB row, at a smaller y.
    EXPECT_LT (pointsOf (curve.getCurvePath())[400].y, curve.getYCoordinateForDB (5.0f));
}

TEST (EqCurveSizes, TooSmallForAPlotDrawsNoCurve)
{
    struct Case
    {
        bool labelled;
        int width, height;
    };

    // Each labelled case is 30 pixels or less in at least one direction, where two 15 pixel
    // margins leave no plot. Zero sizes are tried both with and without labels.
    for (const auto& c : {Case{true, 29, 400}, Case{true, 730, 29}, Case{true, 30, 30}, Case{true, 1, 1},
                          Case{true, 0, 0}, Case{false, 0, 0}, Case{false, 0, 300}})
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        EqTestChannel fixture;
        fixture.setUnusedWithShelves();
        fixture.setBand (0, 8, 1000, 6.0, 2.0);
        EqCurve curve (c.labelled);
        curve.setSize (c.width, c.height);
        curve.setModel (fixture.channel, fixture.service(), nullptr);

        EXPECT_TRUE (curve.getCurvePath().isEmpty());
        EXPECT_TRUE (curve.getFillPath().isEmpty());

        for (int i = 0; i < curve.getNumFilterBands(); ++i)
            EXPECT_TRUE (curve.getFilterBand (i)->responses.empty());

        // The inverse mappings must stay finite even with no plot to map onto.
        EXPECT_TRUE (std::isfinite (curve.getFrequencyForXCoordinate (10.0f)));
        EXPECT_TRUE (std::isfinite (curve.getDBForYCoordinate (10.0f)));

        // Toggling the disabled state on a curve without a plot must not fail.
        curve.setEnabled (false);
        curve.setEnabled (true);

        // Rendering is tried only where both sides are positive.
        if (c.width > 0 && c.height > 0)
            corvane::test::OffscreenRenderer::render (curve);
    }
}

TEST_F (EqCurveTest, BandsWithoutIndexAreNeverOfferedAsNewBands)
{
    fixture.setUnusedWithShelves();
    fixture.band (0).removeProperty (IDs::index, nullptr);
    bind();
    // A band without an index reports -1 and is skipped when a new band is chosen, so slot 1 is
    // offered instead.
    EXPECT_EQ (curve.getFilterBand (0)->getIndex(), -1);
    curve.selectNewFilterBand();
    EXPECT_EQ (currentIndex(), 1);
}
} // namespace
