#pragma once

#include "FilterBand.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

/** The frequency-response display and graphical band editor of one room-correction channel: a
    logarithmic grid from 18 Hz to 22 kHz against -16 to +16 dB, the sum of every band's response
    with a translucent fill down to 0 dB, and a draggable thumb per band. It keeps the current
    band and a navigation list for stepping, and adds and retires user bands. While disabled it
    shows a blurred frozen picture and takes no mouse input. Message thread only. */
class EqCurve : public juce::Component
{
public:
    /** `labelled` draws frequency and gain labels in a margin around the plot. */
    explicit EqCurve (bool labelled);
    ~EqCurve() override;

    /** Binds the curve to a `RoomCorrection` `Channel` and rebuilds every band. */
    void setModel (const juce::ValueTree& channel, std::shared_ptr<shared::ValueModelService> service,
                   UndoManagerSource undoManager);

    /** Deletes and recreates every band from the channel. */
    void bindControls();

    FilterBand* getSelectedFilterBand() const noexcept { return currentBand; }

    /** The i-th band the curve created (in the channel's order), or null. */
    FilterBand* getFilterBand (int i) const;
    int getNumFilterBands() const noexcept { return (int) bands.size(); }

    /** The bands that can be stepped through, in their current order. */
    const std::vector<FilterBand*>& getNavigationList() const noexcept { return navigation; }

    /** Step to the next (previous) band by frequency whose thumb is visible, wrapping around. */
    bool selectNextFilterBand();
    bool selectPreviousFilterBand();

    /** Selects the first unused band slot (type 11) below the band limit, if any. */
    void selectNewFilterBand();

    /** Retires the current band when it is a user band (type 8) and selects the nearest other
        band in use; with none left, no band is current. */
    void removeCurrentFilterBand();

    float getXCoordinateForFrequency (int frequency) const;
    float getYCoordinateForDB (float decibels) const;
    float getFrequencyForXCoordinate (float x) const;
    float getDBForYCoordinate (float y) const;

    /** The band's "Visible" parameter; true when it has none. */
    static bool isBandVisible (juce::ValueTree& band);

    /** Blurs the whole image with a Gaussian kernel of 2 * radius + 1 taps. */
    static void applySimpleBlur (juce::Image& image, float radius);

    bool isCoefficientMode() const noexcept { return coefficientMode; }
    int getBandLimit() const noexcept { return bandLimit; }
    float getMargin() const noexcept { return margin; }
    float getPlotWidth() const noexcept { return plotWidth; }
    float getPlotHeight() const noexcept { return plotHeight; }
    const juce::Path& getCurvePath() const noexcept { return curvePath; }
    const juce::Path& getFillPath() const noexcept { return fillPath; }
    bool hasDisabledOverlay() const noexcept { return disabledOverlay != nullptr; }

    /** Called with the band's "index" whenever a band becomes the current band. */
    std::function<void (int)> bandSelectedCallback;

    void enablementChanged() override;

    /** Freezes the picture of a disabled curve again, in the new theme's colours. */
    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    class PendingRebuild;

    void handleBandSelection (FilterBand* band);
    void bandChanged (FilterBand* band);
    void bandTypeChanged (FilterBand* band);
    void thumbDragged (FilterBand* band, juce::Point<double> centre);
    void computeResponses (FilterBand& band);
    void positionThumb (FilterBand& band);
    void placeShelf (FilterBand& band, bool& lowPlaced, bool& highPlaced);
    void updateSumCurve();
    void updatePlot();
    void updateControlPoints();
    void recalculateFreqLines();
    void recalculateDecibelLines();
    void internalSelectNextband();
    void sortNavigation (bool ascending);
    void choose (FilterBand& band);
    void requestRebuild();
    void paintLabels (juce::Graphics&);
    int getNumColumns() const;

    int bandLimit = 16;
    const float minFrequency = 18.0f, maxFrequency = 22000.0f, minGain = -16.0f, maxGain = 16.0f;
    const float logSpan = std::log (22000.0f / 18.0f), gainSpan = 32.0f;

    std::vector<juce::Line<float>> frequencyLines;
    const std::vector<int> gridFrequencies{20,   30,   40,   50,   60,   70,   80,    90,   100,  200,
                                           300,  400,  500,  600,  700,  800,  900,   1000, 2000, 3000,
                                           4000, 5000, 6000, 7000, 8000, 9000, 10000, 20000};
    std::vector<juce::Line<float>> gainLines;
    const std::vector<float> gridGains{-12.0f, -8.0f, -4.0f, 0.0f, 4.0f, 8.0f, 12.0f};
    juce::Line<float> zeroLine;

    std::vector<std::unique_ptr<FilterBand>> bands;
    juce::PathStrokeType stroke{2.0f};
    std::shared_ptr<shared::ValueModelService> service;
    juce::ValueTree channel;
    UndoManagerSource undoManager;
    juce::Path curvePath, fillPath;
    float plotWidth = 0.0f, plotHeight = 0.0f;
    const bool labelled;
    float margin;
    bool coefficientMode = false;
    std::unique_ptr<shared::ParameterModel<int>> coefficientModeModel;
    std::unique_ptr<juce::ImageComponent> disabledOverlay;
    FilterBand* currentBand = nullptr;
    std::vector<FilterBand*> navigation;
    std::unique_ptr<PendingRebuild> pendingRebuild;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EqCurve)
};
