// Drawing the curve, and its blurred picture while it is disabled.

#include "EqCurve.h"

#include "lookandfeel/VexPalette.h"
#include "lookandfeel/VexReadableColours.h"

#include <cmath>

namespace
{
/** The smallest font of the frequency and gain captions: digits of six pixels and more. */
constexpr float minimumLabelFontHeight = 12.0f;

/** The grid frequencies that carry a label, by position in the list of grid frequencies. */
constexpr int labelledFrequencies[] = {0, 1, 2, 3, 4, 6, 8, 9, 10, 11, 12, 15, 17, 18, 19, 20, 21, 22, 24, 26, 27};

// Below 1000 the plain number; from 1000 up, whole thousands with a "k", so 2000 gives "2k" and
// 20000 gives "20k".
juce::String frequencyLabel (int frequency)
{
    return frequency < 1000 ? juce::String (frequency) : juce::String (frequency / 1000) + "k";
}

/** One pass of a normalised kernel along rows (or columns) of every byte channel, edges held. */
void blurPass (juce::Image& image, const std::vector<float>& kernel, bool horizontal)
{
    // Each line is copied into source before it is written, so every tap reads the original values
    // even though results go back into the same image. Without the copy, blurred pixels would feed
    // the ones after them. Positions outside the line are clamped to its first or last pixel.
    // pixelStride serves as the channel count, so every byte of a pixel is blurred, including
    // alpha.
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    const int radius = (int) kernel.size() / 2;
    const int lines = horizontal ? data.height : data.width;
    const int length = horizontal ? data.width : data.height;
    const int channels = data.pixelStride;
    std::vector<juce::uint8> source ((size_t) (length * channels));

    for (int line = 0; line < lines; ++line)
    {
        const auto pixel = [&] (int i)
        { return horizontal ? data.getPixelPointer (i, line) : data.getPixelPointer (line, i); };

        for (int i = 0; i < length; ++i)
            std::copy_n (pixel (i), channels, source.begin() + i * channels);

        for (int i = 0; i < length; ++i)
        {
            auto* target = pixel (i);

            for (int c = 0; c < channels; ++c)
            {
                float sum = 0.0f;

                for (int t = -radius; t <= radius; ++t)
                    sum += kernel[(size_t) (t + radius)] *
                           (float) source[(size_t) (juce::jlimit (0, length - 1, i + t) * channels + c)];

                target[c] = (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (sum));
            }
        }
    }
}
} // namespace

// The radius is rounded to a tap count; an invalid image or a count of zero or less leaves the
// image as it is. Example: radius 4 gives 4 taps each side and sigma 2, so 9 weights exp(-t²/8),
// from 1 at the centre to about 0.135 at ±4, divided by their total so they sum to 1. A horizontal
// pass followed by a vertical pass gives the two-dimensional Gaussian.
void EqCurve::applySimpleBlur (juce::Image& image, float radius)
{
    const int taps = juce::roundToInt (radius);

    if (!image.isValid() || taps <= 0)
        return;

    const float sigma = (float) taps / 2.0f;
    std::vector<float> kernel ((size_t) (2 * taps + 1));
    float total = 0.0f;

    for (int t = -taps; t <= taps; ++t)
        total += kernel[(size_t) (t + taps)] = std::exp (-(float) (t * t) / (2.0f * sigma * sigma));

    for (auto& weight : kernel)
        weight /= total;

    blurPass (image, kernel, true);
    blurPass (image, kernel, false);
}

void EqCurve::paint (juce::Graphics& g)
{
    // While frozen, the overlay child shows the picture, so nothing live is drawn.
    if (disabledOverlay != nullptr)
        return;

    g.fillAll (findColour (VEX::eqBackgroundColourId));
    g.setColour (findColour (VEX::eqGridTextColourId));
    // The margin's share of the window leaves captions whose digits are hardly five pixels tall in
    // a window of usual size: they keep a height whose digits read, in the semibold weight whose
    // strokes show their colour.
    g.setFont (juce::Font (juce::jmax (minimumLabelFontHeight, juce::jmin (24.0f, margin * 0.6f)))
                   .withTypefaceStyle ("SemiBold"));

    if (labelled)
        paintLabels (g);

    g.setColour (findColour (VEX::eqGridColourId));

    for (const auto& line : frequencyLines)
        g.drawLine (line, 1.0f);

    for (const auto& line : gainLines)
        g.drawLine (line, 1.0f);

    g.drawRect (juce::Rectangle<float> (margin, margin, plotWidth, plotHeight), 1.0f);
    g.drawHorizontalLine (getHeight() - 1, margin, plotWidth);

    const auto curveColour = VEX::getIndicatorColourOn (findColour (VEX::accentColourId, true),
                                                        findColour (VEX::eqBackgroundColourId, true));

    // Coefficient mode and a disabled curve draw only the brightened stroke, with no zero line and
    // no fill.
    if (coefficientMode || !isEnabled())
    {
        g.setColour (curveColour.brighter (0.4f));
        g.strokePath (curvePath, stroke);
    }
    else
    {
        g.setColour (VEX::white);
        g.drawLine (zeroLine, 1.0f);
        g.setColour (curveColour);
        g.strokePath (curvePath, juce::PathStrokeType (2.5f));
        g.setColour (curveColour.withAlpha (0.3f));
        g.fillPath (fillPath);
    }

    // This darkening also ends up in the snapshot that enablementChanged takes.
    if (!isEnabled())
        g.fillAll (juce::Colours::black.withAlpha (0.5f));
}

void EqCurve::paintLabels (juce::Graphics& g)
{
    // Until the grid lines are computed for every grid frequency, indexing them by label position
    // would run out of range.
    if (frequencyLines.size() != gridFrequencies.size())
        return;

    for (const auto position : labelledFrequencies)
    {
        // Each label box is 2 * margin wide and centred on its line, in the bottom margin; gain
        // labels sit in the left margin, centred on their lines.
        const auto x = frequencyLines[(size_t) position].getStartX();
        g.drawText (frequencyLabel (gridFrequencies[(size_t) position]),
                    juce::Rectangle<float> (x - margin, (float) getHeight() - margin, 2.0f * margin, margin),
                    juce::Justification::centred, true);
    }

    for (size_t i = 0; i < gainLines.size(); ++i)
        g.drawText (juce::String (gridGains[i]),
                    juce::Rectangle<float> (0.0f, gainLines[i].getStartY() - margin / 2.0f, margin, margin),
                    juce::Justification::centred, true);
}

void EqCurve::lookAndFeelChanged()
{
    if (disabledOverlay != nullptr)
        enablementChanged();
}

// The old overlay is dropped before the snapshot is taken, because paint draws nothing while an
// overlay exists and the picture would come out blank. With a zero width or height no overlay is
// made, and the curve paints live, darkened, until this runs again.
void EqCurve::enablementChanged()
{
    const bool enabled = isEnabled();
    setInterceptsMouseClicks (enabled, enabled);
    disabledOverlay.reset();

    for (auto& band : bands)
        band->updateThumbVisibility();

    if (!enabled && getWidth() > 0 && getHeight() > 0)
    {
        resized();

        // The frozen picture shows a flat curve under the blur, not the last response.
        const auto middle = (float) getHeight() / 2.0f;
        curvePath.clear();
        curvePath.startNewSubPath (margin, middle);
        curvePath.lineTo ((float) getWidth() - margin, middle);
        curvePath.closeSubPath();

        auto picture = createComponentSnapshot (getLocalBounds(), true, 1.0f);
        applySimpleBlur (picture, 4.0f);
        disabledOverlay = std::make_unique<juce::ImageComponent> ("DisabledOverlay");
        disabledOverlay->setImage (picture, juce::RectanglePlacement::stretchToFit);
        disabledOverlay->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*disabledOverlay);
    }

    resized();
}
