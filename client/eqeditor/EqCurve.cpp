/*
 * Draws an EQ channel's summed magnitude response with one draggable thumb per shown band.
 * bindControls rebuilds the FilterBand list from the channel tree and decides which bands get
 * thumbs and keyboard navigation; each band's callbacks lead to bandChanged, bandTypeChanged and
 * handleBandSelection. resized maps the plot area, sets each thumb's drag limits and recomputes
 * every band's per-column response, which updateSumCurve adds up into the curve and fill paths.
 * Changes that need a rebuild go through PendingRebuild, so no band is destroyed while one of its
 * own callbacks runs.
 */
#include "EqCurve.h"

#include "eq/FilterIds.h"
#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"

#include <cmath>

namespace IDs = shared::IDs;

namespace
{
bool isShelf (int type)
{
    return type >= shared::FilterIds::lowShelf1stOrder && type <= shared::FilterIds::highShelf2ndOrder;
}

/** A coordinate rounded to a whole pixel; values that are not finite or far outside any screen
    (a band at an absurd frequency) are kept within reach instead of overflowing the int. */
int toPixel (double value)
{
    // NaN becomes 0; jlimit brings infinities and huge values back to plus or minus one million.
    if (std::isnan (value))
        return 0;

    return juce::roundToInt (juce::jlimit (-1.0e6, 1.0e6, value));
}
} // namespace

/** Rebuilds the bands once, on the message loop, after whatever asked for it has returned: the
    coefficient-mode model and a band's type model ask from inside their own callbacks, and a
    rebuild deletes them. Any number of requests before it runs make one rebuild; it dies with the
    curve. */
class EqCurve::PendingRebuild : public juce::AsyncUpdater
{
public:
    explicit PendingRebuild (EqCurve& owner)
        : curve (owner)
    {
    }

    // Cancelling here keeps a queued rebuild from running on a destroyed curve.
    ~PendingRebuild() override { cancelPendingUpdate(); }

    void handleAsyncUpdate() override { curve.bindControls(); }

private:
    EqCurve& curve;
};

EqCurve::EqCurve (bool isLabelled)
    : labelled (isLabelled)
    , margin (isLabelled ? 15.0f : 0.0f)
    , pendingRebuild (std::make_unique<PendingRebuild> (*this))
{
    setName ("EqComponent");
}

EqCurve::~EqCurve()
{
    // The pending rebuild goes first so that none can fire during teardown. The current band and
    // the navigation list are cleared before the bands they point to are destroyed.
    pendingRebuild.reset();
    currentBand = nullptr;
    navigation.clear();

    while (!bands.empty())
        bands.pop_back();
}

void EqCurve::setModel (const juce::ValueTree& newChannel, std::shared_ptr<shared::ValueModelService> newService,
                        UndoManagerSource newUndoManager)
{
    channel = newChannel;
    service = std::move (newService);
    undoManager = std::move (newUndoManager);
    // Binding runs at once, not deferred, because the caller is not inside a band callback.
    bindControls();
}

FilterBand* EqCurve::getFilterBand (int i) const
{
    // isPositiveAndBelow rejects both negative and too-large indices.
    return juce::isPositiveAndBelow (i, (int) bands.size()) ? bands[(size_t) i].get() : nullptr;
}

bool EqCurve::isBandVisible (juce::ValueTree& band)
{
    const auto node = shared::ValueTreeHelpers::getChildOfTypeAndProperty (band, IDs::param, IDs::name, IDs::visible);
    // A band without a "visible" param counts as visible.
    return !node.isValid() || (bool) node.getProperty (IDs::value);
}

void EqCurve::requestRebuild()
{
    pendingRebuild->triggerAsyncUpdate();
}

void EqCurve::bindControls()
{
    // A rebuild done now makes any queued one redundant.
    pendingRebuild->cancelPendingUpdate();
    currentBand = nullptr;
    navigation.clear();

    while (!bands.empty())
        bands.pop_back();

    const auto parent = channel.getParent();

    // When the parent lacks the property, the limit from the previous binding stays.
    if (parent.hasProperty (IDs::maxNumFilterBands))
        bandLimit = (int) parent.getProperty (IDs::maxNumFilterBands);

    coefficientMode = false;
    coefficientModeModel.reset();

    if (shared::ValueTreeHelpers::getParameter (channel, IDs::coefficientMode, false).isValid())
    {
        coefficientModeModel =
            shared::ParameterModel<int>::createFromValueTree (channel, IDs::coefficientMode, service);
        // The callback comes from inside the model that a rebuild resets, so the rebuild is
        // queued.
        coefficientModeModel->onChange = [this] (int) { requestRebuild(); };
        coefficientMode = coefficientModeModel->currentValue != 0;
    }

    int k = 0;
    bool lowShelfPlaced = false, highShelfPlaced = false;

    for (auto child : channel)
    {
        // In coefficient mode every band is included, whatever its visibility.
        if (!child.hasType (IDs::Band) || !(isBandVisible (child) || coefficientMode))
            continue;

        auto band = std::make_unique<FilterBand> (
            child, service, [this] (FilterBand* b) { bandChanged (b); }, undoManager, coefficientMode);
        band->selectedCallback = [this] (FilterBand* b) { handleBandSelection (b); };
        band->typeChangedCallback = [this] (FilterBand* b) { bandTypeChanged (b); };

        // A band without a type cannot be drawn or edited, but it still takes its slot.
        if (!shared::ValueTreeHelpers::getParameter (child, IDs::filterType, false).isValid())
        {
            ++k;
            continue;
        }

        auto* raw = band.get();

        // Only slots below the limit get a thumb and navigation. Bands beyond it are still stored
        // and still add to the summed curve; a shelf among them may get a thumb through
        // placeShelf.
        if (k < bandLimit)
        {
            raw->getThumb().dragCallback = [this, raw] (juce::Point<double> centre) { thumbDragged (raw, centre); };
            navigation.push_back (raw);
            addChildComponent (raw->getThumb());
            raw->updateThumbVisibility();
        }

        if (isShelf (raw->getType()) && !coefficientMode)
            placeShelf (*raw, lowShelfPlaced, highShelfPlaced);

        bands.push_back (std::move (band));
        ++k;
    }

    resized();

    if (bands.empty())
        return;

    // A placed low shelf may already be current; otherwise the first band is selected.
    if (currentBand == nullptr)
        currentBand = bands.front().get();

    handleBandSelection (currentBand);
    currentBand->getThumb().setSelected (true);
    currentBand->getThumb().repaint();
}

void EqCurve::placeShelf (FilterBand& band, bool& lowPlaced, bool& highPlaced)
{
    // isShelf has already limited the type to shelves, so anything from the first high-shelf id
    // upwards is a high shelf.
    const bool high = band.getType() >= shared::FilterIds::highShelf1stOrder;
    auto& placed = high ? highPlaced : lowPlaced;

    // Only the first shelf of each kind is placed; a later shelf inside the limit keeps the thumb
    // it already got.
    if (placed)
        return;

    placed = true;
    auto* raw = &band;
    band.getThumb().dragCallback = [this, raw] (juce::Point<double> centre) { thumbDragged (raw, centre); };
    addChildComponent (band.getThumb());
    band.updateThumbVisibility();

    // A shelf that already got a place among the first bands moves rather than appearing twice.
    navigation.erase (std::remove (navigation.begin(), navigation.end(), raw), navigation.end());

    if (high)
    {
        navigation.push_back (raw);
    }
    else
    {
        // A low shelf leads the navigation order and becomes the selected band.
        navigation.insert (navigation.begin(), raw);
        currentBand = raw;
    }
}

void EqCurve::bandChanged (FilterBand* band)
{
    computeResponses (*band);
    updateSumCurve();
    positionThumb (*band);
}

void EqCurve::bandTypeChanged (FilterBand* band)
{
    // Shelf placement depends on type, so a change to a shelf type needs a rebuild. The rebuild is
    // queued because this runs inside the band's own callback.
    if (isShelf (band->getType()))
    {
        requestRebuild();
        return;
    }

    computeResponses (*band);
    updateSumCurve();
}

void EqCurve::thumbDragged (FilterBand* band, juce::Point<double> centre)
{
    // The frequency goes through toPixel, which rounds it to an int and clamps absurd values.
    band->setFrequency (toPixel (getFrequencyForXCoordinate ((float) centre.x)));
    band->setGain (getDBForYCoordinate ((float) centre.y));
}

int EqCurve::getNumColumns() const
{
    // A collapsed width or height gives zero columns, so no response is computed.
    return plotWidth > 0.0f && plotHeight > 0.0f ? (int) plotWidth : 0;
}

void EqCurve::computeResponses (FilterBand& band)
{
    const auto n = getNumColumns();
    band.responses.resize ((size_t) n);

    // Column i is at frequency minFrequency * exp(i / plotWidth * logSpan), the inverse of the x
    // mapping at x = i + margin: column 0 is minFrequency.
    for (int i = 0; i < n; ++i)
        band.responses[(size_t) i] =
            band.getMagnitudeForFrequency (minFrequency * std::exp ((float) i / plotWidth * logSpan));
}

void EqCurve::positionThumb (FilterBand& band)
{
    int frequency = 0;
    float gain = 0.0f;
    band.getFreqAndGain (frequency, gain);

    auto& thumb = band.getThumb();
    thumb.targetCentre = {toPixel (getXCoordinateForFrequency (frequency)), toPixel (getYCoordinateForDB (gain))};

    // During a drag the user moves the thumb; only its target is updated, so the drag is not
    // fought.
    if (thumb.isDragging())
        return;

    // Bands that have no frequency or no gain keep their thumb where it is.
    if (band.hasFrequencyAndGain())
        thumb.constraint.setCentrePositionForComponnent (&thumb, thumb.targetCentre);

    thumb.repaint();
}

void EqCurve::updateSumCurve()
{
    curvePath.clear();
    fillPath.clear();
    const auto n = getNumColumns();

    if (n > 0)
    {
        // Each point stores three floats, hence the 3 * n space.
        curvePath.preallocateSpace (3 * n + 3);

        for (int i = 0; i < n; ++i)
        {
            float sum = 0.0f;

            // A band's responses may be shorter than the current column count; the missing columns
            // add nothing.
            for (const auto& band : bands)
                if ((size_t) i < band->responses.size())
                    sum += band->responses[(size_t) i];

            // The sum goes through the decibel mapping, so the responses are added as decibels.
            const auto y = getYCoordinateForDB (sum);

            if (i == 0)
                curvePath.startNewSubPath (margin, y);
            else
                curvePath.lineTo ((float) i + margin, y);
        }

        // The fill copies the curve and closes it along the 0 dB line.
        fillPath = curvePath;
        fillPath.lineTo (plotWidth + margin - 1.0f, getYCoordinateForDB (0.0f));
        fillPath.lineTo (margin, getYCoordinateForDB (0.0f));
        fillPath.closeSubPath();
    }

    repaint();
}

void EqCurve::resized()
{
    // At zero size only the paths are cleared; the grid and thumb limits keep their last values.
    if (getWidth() == 0 || getHeight() == 0)
    {
        plotWidth = plotHeight = 0.0f;
        updateSumCurve();
        return;
    }

    // With the overlay showing, only the overlay is sized; the plot geometry stays as it was.
    if (disabledOverlay != nullptr)
    {
        disabledOverlay->setBounds (getLocalBounds());
        return;
    }

    const auto width = (float) getWidth(), height = (float) getHeight();
    // When labelled, the margin is at least 15 px and grows with width: 1000 px gives 20.
    margin = labelled ? juce::jmax (15.0f, width / 50.0f) : 0.0f;
    plotWidth = juce::jmax (0.0f, width - 2.0f * margin);
    plotHeight = juce::jmax (0.0f, height - 2.0f * margin);

    for (auto& band : bands)
    {
        if (!band->hasFrequencyAndGain())
            continue;

        const auto frequencies = band->getFrequencyRange();
        const auto gains = band->getGainRange();
        const auto x1 = toPixel (getXCoordinateForFrequency (frequencies.getStart()));
        // The extra pixel keeps the top frequency's pixel inside the limit; jmin and abs also
        // handle ranges mapped in reverse. The top gain maps to the smaller y, since y grows
        // downwards.
        const auto x2 = toPixel (getXCoordinateForFrequency (frequencies.getEnd())) + 1;
        const auto y1 = toPixel (getYCoordinateForDB (gains.getEnd()));
        const auto y2 = toPixel (getYCoordinateForDB (gains.getStart()));
        band->getThumb().constraint.setConstraints (
            {juce::jmin (x1, x2), juce::jmin (y1, y2), std::abs (x2 - x1), std::abs (y2 - y1)});
    }

    recalculateFreqLines();
    recalculateDecibelLines();
    updatePlot();
    updateControlPoints();
}

void EqCurve::recalculateFreqLines()
{
    frequencyLines.clear();

    for (const auto frequency : gridFrequencies)
    {
        const auto x = getXCoordinateForFrequency (frequency);
        frequencyLines.emplace_back (x, margin, x, margin + plotHeight);
    }
}

void EqCurve::recalculateDecibelLines()
{
    gainLines.clear();

    for (const auto gain : gridGains)
    {
        const auto y = getYCoordinateForDB (gain);
        gainLines.emplace_back (margin, y, margin + plotWidth, y);
    }

    // The zero line sits one pixel above the vertical middle of the plot.
    const auto zeroY = plotHeight * 16.0f / 32.0f + margin - 1.0f;
    zeroLine = {margin, zeroY, margin + plotWidth, zeroY};
}

void EqCurve::updatePlot()
{
    for (auto& band : bands)
        computeResponses (*band);

    updateSumCurve();
}

void EqCurve::updateControlPoints()
{
    for (auto& band : bands)
        positionThumb (*band);
}

float EqCurve::getXCoordinateForFrequency (int frequency) const
{
    // A frequency of 0 or below (a device value out of any sense) sits at the left edge.
    const auto f = frequency > 0 ? (float) frequency : minFrequency;
    // The mapping is logarithmic: minFrequency sits at the margin, and minFrequency * e^logSpan at
    // margin + plotWidth.
    return std::log (f / minFrequency) / logSpan * plotWidth + margin;
}

float EqCurve::getYCoordinateForDB (float decibels) const
{
    // maxGain maps to the top margin and maxGain - gainSpan to the bottom of the plot.
    return (maxGain - decibels) * plotHeight / gainSpan + margin;
}

float EqCurve::getFrequencyForXCoordinate (float x) const
{
    // A zero-width plot returns minFrequency instead of dividing by zero.
    if (plotWidth <= 0.0f)
        return minFrequency;

    return minFrequency * std::exp ((x - margin) / plotWidth * logSpan);
}

float EqCurve::getDBForYCoordinate (float y) const
{
    // A zero-height plot returns 0 dB instead of dividing by zero.
    if (plotHeight <= 0.0f)
        return 0.0f;

    return (y - margin) * -gainSpan / plotHeight + maxGain;
}
