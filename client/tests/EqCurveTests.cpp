// The EQ curve on a channel of the published flagship: the mapping, building the bands and the
// navigation list, rebuilds posted after the triggering call, the summed response, stepping,
// adding and retiring bands, the disabled state and sizes too small for a plot.

#include "EqTestChannel.h"
#include "eq/CoefficientUtilities.h"
#include "panels/EqCurve.h"
#include "testing/MessagePump.h"
#include "testing/gui/OffscreenRenderer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
namespace IDs = shared::IDs;
using corvane::test::EqTestChannel;
using corvane::test::pumpFor;
using corvane::test::pumpUntil;

std::vector<juce::Point<float>> pointsOf (const juce::Path& path)
{
    std::vector<juce::Point<float>> points;
    juce::Path::Iterator it (path);

    while (it.next())
        if (it.elementType == juce::Path::Iterator::startNewSubPath || it.elementType == juce::Path::Iterator::lineTo)
            points.emplace_back (it.x1, it.y1);

    return points;
}

bool isClosed (const juce::Path& path)
{
    juce::Path::Iterator it (path);
    bool closed = false;

    while (it.next())
        closed = it.elementType == juce::Path::Iterator::closePath;

    return closed;
}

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
    EqTestChannel fixture;
    juce::UndoManager undo;
    EqCurve curve{true};
    std::vector<int> selections;

    CurveOnChannel()
    {
        curve.setSize (730, 400);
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

    FilterBand* band (int index) const
    {
        for (int i = 0; i < curve.getNumFilterBands(); ++i)
            if (curve.getFilterBand (i)->getIndex() == index)
                return curve.getFilterBand (i);

        return nullptr;
    }

    int currentIndex() const
    {
        return curve.getSelectedFilterBand() != nullptr ? curve.getSelectedFilterBand()->getIndex() : -100;
    }

    void setVisibleParam (int index, bool visible) const
    {
        juce::ValueTree param (IDs::param);
        param.setProperty (IDs::name, IDs::visible, nullptr);
        param.setProperty (IDs::value, visible, nullptr);
        fixture.band (index).appendChild (param, nullptr);
    }
};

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
        std::vector<std::pair<int, float>> xs;   // frequency -> x
        std::vector<std::pair<float, float>> ys; // dB -> y
    };

    const Case cases[] = {
        {true, 730, 400, 15.0f, 700.0f, 370.0f, {{18, 15.0f}, {22000, 715.0f}, {1000, 410.61f}}, {{16.0f, 15.0f}}},
        {false, 700, 320, 0.0f, 700.0f, 320.0f, {{18, 0.0f}}, {{16.0f, 0.0f}, {0.0f, 160.0f}, {-16.0f, 320.0f}}},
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
            EXPECT_NEAR (curve.getFrequencyForXCoordinate (curve.getXCoordinateForFrequency (frequency)),
                         (float) frequency, frequency * 1.0e-4f);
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
    fixture.setUnusedWithShelves (4, 6);
    fixture.setBand (0, 8, 1000, 6.0, 2.0);
    bind();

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
        auto& thumb = band (index)->getThumb();
        EXPECT_EQ (thumb.isVisible() && thumb.getParentComponent() == &curve, shown) << "band " << index;
    }

    const auto points = pointsOf (curve.getCurvePath());
    ASSERT_EQ ((int) points.size(), 700);

    for (const int column : {0, 123, 400, 699})
    {
        const double hz = 18.0 * std::exp (column / 700.0 * std::log (22000.0 / 18.0));
        double sum = expectedResponse (44100.0, 8, 1000.0f, 6.0f, 2.0f, hz);

        for (const auto& [type, frequency, gain] :
             {std::tuple{4, 100.0f, 3.0f}, {4, 120.0f, 0.0f}, {6, 8000.0f, -3.0f}, {6, 9000.0f, 0.0f}})
            sum += expectedResponse (44100.0, type, frequency, gain, 0.7f, hz);

        EXPECT_NEAR (points[(size_t) column].y, curve.getYCoordinateForDB ((float) sum), 1.0e-2f) << column;
        EXPECT_FLOAT_EQ (points[(size_t) column].x, 15.0f + (float) column);
    }

    // The fill closes the area between the sum and the 0 dB line.
    const auto fill = pointsOf (curve.getFillPath());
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

    const auto shelvesAround = [] (std::vector<int> inner)
    {
        inner.insert (inner.begin(), 16);
        inner.push_back (18);
        return inner;
    };

    const auto limit = [] (const juce::var& value)
    {
        return [value] (CurveOnChannel& t)
        { t.fixture.roomCorrection.setProperty (IDs::maxNumFilterBands, value, nullptr); };
    };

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
        t.fixture.setUnusedWithShelves();
        t.fixture.setBand (0, 8, 1000);
        c.prepare (t);
        t.bind();
        EXPECT_EQ (t.curve.getNumFilterBands(), c.bands);
        EXPECT_EQ (t.navigationIndices(), c.navigation);
        EXPECT_EQ (t.band (0)->getThumb().isVisible(), !t.curve.isCoefficientMode());

        if (t.curve.isCoefficientMode())
            for (int i = 0; i < t.curve.getNumFilterBands(); ++i)
                EXPECT_FALSE (t.curve.getFilterBand (i)->getThumb().isVisible());
    }
}
} // namespace
