// The EQ curve on a client's mirror of the simulated flagship, in a window on the display: a
// thumb drag reaches the device as that band's writes and undo takes them back; another client's
// change of the band's gain moves the thumb after the hold-off; coefficient mode switched on by
// another client rebuilds the curve from the device's coefficient texts.

#include "eq/CoefficientUtilities.h"
#include "eqeditor/EqCurve.h"
#include "model/IDs.h"
#include "testing/MessagePump.h"
#include "testing/XErrorTolerance.h"
#include "testing/gui/InputDriver.h"
#include "testing/gui/OffscreenRenderer.h"
#include "testing/gui/ScopedTheme.h"
#include "testing/gui/TestArtefacts.h"
#include "testing/gui/TestDevice.h"
#include "testing/service/TwoClientScenario.h"
#include "widgets/ValueModelManager.h"

#include <cmath>

namespace corvane::test
{
namespace
{
namespace IDs = shared::IDs;

/** A flagship at location 1100000, a client A whose mirror the curve shows and a client B that
    edits from outside. */
class EqCurveEndToEnd : public TwoClientScenario
{
protected:
    void SetUp() override
    {
        TwoClientScenario::SetUp();

        if (IsSkipped() || HasFatalFailure())
            return;

        ASSERT_TRUE (channel (*a).isValid());
    }

    juce::ValueTree channel (ServiceClient& client) const
    {
        const auto roomCorrection =
            device (client).getChildWithName (IDs::State).getChildWithName (IDs::RoomCorrection);
        return TestDevice::findIndexed (roomCorrection, IDs::Channel, 1);
    }

    juce::ValueTree param (ServiceClient& client, int band, const juce::String& name) const
    {
        return ServiceClient::findParam (TestDevice::findIndexed (channel (client), IDs::Band, band), name);
    }

    /** The band blocks the device received for band `band` of channel 1: type, 0, frequency
        (little-endian), gain x 256, Q x 256. */
    juce::Array<juce::var> bandWrites (int band)
    {
        const auto list =
            command ("journal " + location + " request=3 get=0 unit=61 value=" + juce::String (1 << 8 | band)).json();
        return list.isArray() ? *list.getArray() : juce::Array<juce::var>();
    }

    static int frequencyOf (const juce::var& write)
    {
        juce::MemoryBlock bytes;
        bytes.loadFromHexString (write["data"].toString());
        const auto* data = static_cast<const juce::uint8*> (bytes.getData());
        return bytes.getSize() >= 4 ? data[2] | data[3] << 8 : -1;
    }

    bool deviceHasFrequency (int band, int frequency)
    {
        return pumpUntil (
            [&]
            {
                const auto writes = bandWrites (band);
                return !writes.isEmpty() && frequencyOf (writes.getLast()) == frequency;
            },
            generousWaitMs);
    }
};

TEST_F (EqCurveEndToEnd, DragUndoOutsideEditsAndCoefficientMode)
{
    // The device's usual layout, written by client A as the EQ panel would: band 0 a user band at
    // 1 kHz, 0 dB; the other user slots unused; a low shelf on 16 and a high shelf on 18.
    const auto setBand = [&] (int index, int type, int frequency, double gain)
    {
        for (const auto& [name, value] : {std::pair<juce::String, juce::var>{IDs::filterType, type},
                                          {IDs::freq, frequency},
                                          {IDs::gain, gain},
                                          {IDs::quality, 0.71}})
            param (*a, index, name).setProperty (IDs::value, value, nullptr);
    };

    for (int index = 1; index < 20; ++index)
        setBand (index, 11, 1000, 0.0);

    setBand (16, 4, 100, 3.0);
    setBand (18, 6, 8000, -3.0);
    setBand (0, 8, 1000, 0.0);
    ASSERT_TRUE (deviceHasFrequency (0, 1000));

    juce::Desktop::getInstance().getDisplays();
    tolerateXErrors();
    ScopedTheme theme (VEX::ThemeId::dark);
    ValueModelManager models;
    models.deviceUpdate (device (*a));
    juce::UndoManager undo;

    EqCurve curve (true);
    curve.setBounds (100, 100, 730, 400);
    curve.setModel (channel (*a), models.getValueModelService(), &undo);
    curve.addToDesktop (0);
    curve.setVisible (true);
    ASSERT_NE (curve.getPeer(), nullptr);
    ASSERT_TRUE (pumpPosted()); // what showing the window and binding the curve posted

    FilterBand* band = nullptr;

    for (int i = 0; i < curve.getNumFilterBands(); ++i)
        if (curve.getFilterBand (i)->getIndex() == 0)
            band = curve.getFilterBand (i);

    ASSERT_NE (band, nullptr);
    auto& thumb = band->getThumb();
    ASSERT_TRUE (thumb.isShowing());

    // The drag: one press, a move once the drag delay has passed, one release.
    InputDriver input (curve);
    const juce::Point<float> target (curve.getXCoordinateForFrequency (4000), curve.getYCoordinateForDB (6.0f));
    input.press (thumb, InputDriver::centreOf (thumb));
    input.hold (juce::RelativeTime::milliseconds (150));
    input.dragTo (curve, target);
    input.release (curve, target);

    const auto dragged = (int) param (*a, 0, IDs::freq)[IDs::value];
    EXPECT_NEAR (dragged, 4000, 40);
    EXPECT_NEAR ((double) param (*a, 0, IDs::gain)[IDs::value], 6.0, 0.2);
    EXPECT_TRUE (deviceHasFrequency (0, dragged));
    TestArtefacts::writePng (OffscreenRenderer::render (curve), "eq-curve-end-to-end-dragged");

    // One undo step takes frequency and gain back, at the device too.
    ASSERT_TRUE (undo.undo());
    EXPECT_EQ ((int) param (*a, 0, IDs::freq)[IDs::value], 1000);
    EXPECT_DOUBLE_EQ ((double) param (*a, 0, IDs::gain)[IDs::value], 0.0);
    EXPECT_TRUE (deviceHasFrequency (0, 1000));
    EXPECT_TRUE (pumpUntil (
        [&] { return thumb.getBounds().getCentre().x == juce::roundToInt (curve.getXCoordinateForFrequency (1000)); },
        generousWaitMs));

    // Client B lowers the band's gain: A's thumb follows once the hold-off is over.
    param (*b, 0, IDs::gain).setProperty (IDs::value, -4.0, nullptr);
    EXPECT_TRUE (pumpUntil (
        [&] { return thumb.getBounds().getCentre().y == juce::roundToInt (curve.getYCoordinateForDB (-4.0f)); },
        generousWaitMs))
        << thumb.getBounds().getCentre().toString();

    // Client B uploads coefficient texts (band 0 a peak at 4 kHz, +6 dB; every other band passes
    // the signal unchanged) and switches coefficient mode on: A's curve rebuilds from the texts.
    juce::var peak;
    shared::Filter::calculateBiquadFilter (44100.0f, shared::FilterIds::parametric, 4000.0f, 6.0f, 2.0f, peak);

    for (int index = 0; index < 20; ++index)
        param (*b, index, IDs::coef44_1)
            .setProperty (IDs::value, index == 0 ? juce::JSON::toString (peak, true) : "[1, 0, 0, 0, 0]", nullptr);

    ASSERT_TRUE (pumpUntil ([&] { return param (*a, 19, IDs::coef44_1)[IDs::value] == juce::var ("[1, 0, 0, 0, 0]"); },
                            generousWaitMs));
    ServiceClient::findParam (channel (*b), IDs::coefficientMode).setProperty (IDs::value, 1, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return curve.isCoefficientMode(); }, generousWaitMs));
    EXPECT_EQ (curve.getNumFilterBands(), 20);

    for (int i = 0; i < curve.getNumFilterBands(); ++i)
    {
        auto* each = curve.getFilterBand (i);
        EXPECT_FALSE (each->getThumb().isVisible());
        const auto text = param (*a, each->getIndex(), IDs::coef44_1)[IDs::value].toString();
        const auto words = juce::JSON::parse (text);

        // The columns are the texts' responses.
        ASSERT_EQ (words.size(), 5) << text;
        ASSERT_EQ (each->responses.size(), 700u);

        for (const int column : {0, 600})
        {
            const auto hz = 18.0 * std::exp (column / 700.0 * std::log (22000.0 / 18.0));
            const auto expected = shared::Filter::CoefficientUtilities::fequencyMagnitudeFromCoefficients (
                hz, 1.0, (double) words[3], (double) words[4], (double) words[0], (double) words[1], (double) words[2],
                44100.0);
            EXPECT_NEAR (each->responses[(size_t) column], expected, 1.0e-3) << "band " << i << " " << text;
        }
    }

    // The peak stands above the plot's middle.
    const auto peakColumn = juce::roundToInt (curve.getXCoordinateForFrequency (4000) - curve.getMargin());
    EXPECT_NEAR (curve.getFilterBand (0)->responses[(size_t) peakColumn], 6.0, 0.2);

    TestArtefacts::writePng (OffscreenRenderer::render (curve), "eq-curve-end-to-end-coefficients");
    curve.removeFromDesktop();
}
} // namespace
} // namespace corvane::test
