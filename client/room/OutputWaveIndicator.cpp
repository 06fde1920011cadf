#include "OutputWaveIndicator.h"

#include "OutputWaveManager.h"

OutputWaveIndicator::OutputWaveIndicator (OutputWaveManager* waveManager)
    : manager (waveManager)
{
    setInterceptsMouseClicks (false, false);
    setAccessible (false);
    setAlpha (0.0f);

    if (manager != nullptr)
        manager->addIndicator (this);
}

OutputWaveIndicator::~OutputWaveIndicator()
{
    if (manager != nullptr)
    {
        removeComponentListener (manager);
        manager->removeIndicator (this);
    }
}

void OutputWaveIndicator::paint (juce::Graphics& g)
{
    if (!isVisible() || targetAlpha <= 0.0f || !currentFrame.isValid() ||
        currentFrame.getWidth() < OutputWaveManager::minimumFramePixels ||
        currentFrame.getHeight() < OutputWaveManager::minimumFramePixels)
        return;

    if (window.has_value() && window->isEmpty())
        return;

    if (clipped)
        g.reduceClipRegion (clipCircle);

    g.drawImageTransformed (currentFrame, juce::AffineTransform::scale (inverseScale), false);
}

void OutputWaveIndicator::updateAnimationFrameAndRepaint (const juce::Image& frame, const float& newScale)
{
    if (newScale != scale && newScale > 0.0f)
    {
        scale = newScale;
        inverseScale = 1.0f / newScale;
    }

    currentFrame = frame;

    // A wave that is not shown (no signal, fading out, or over a muted speaker) draws nothing,
    // whatever its frame: a repaint would only redraw the button and the room beneath it, 25
    // times a second each.
    if (targetAlpha > 0.0f && getAlpha() > 0.0f && !(window.has_value() && window->isEmpty()))
        repaint();
}

void OutputWaveIndicator::setWindow (juce::Rectangle<float> circleInParent)
{
    if (window == circleInParent)
        return;

    window = circleInParent;
    updateClip();
    repaint();
}

void OutputWaveIndicator::moved()
{
    updateClip();
}

void OutputWaveIndicator::resized()
{
    updateClip();
}

void OutputWaveIndicator::updateClip()
{
    // The wave's bars reach the corners of its square; a window that holds all four corners
    // removes nothing, and the 25 paints a second skip the clip. The circle is laid out only
    // when the window or the bounds change, never in a paint.
    clipped = false;

    if (!window.has_value() || window->isEmpty() || getBounds().isEmpty())
        return;

    const auto circle = *window - getPosition().toFloat();
    const auto centre = circle.getCentre();
    const auto radius = 0.5f * juce::jmin (circle.getWidth(), circle.getHeight());
    const auto square = getLocalBounds().toFloat();

    for (const auto corner :
         {square.getTopLeft(), square.getTopRight(), square.getBottomLeft(), square.getBottomRight()})
        clipped = clipped || corner.getDistanceFrom (centre) > radius;

    if (clipped)
    {
        clipCircle.clear();
        clipCircle.addEllipse (circle);
    }
}

void OutputWaveIndicator::updateMaxMeterValue (const int& value)
{
    if (value > maxMeterValue)
        maxMeterValue = value;
}

int OutputWaveIndicator::resetAndGetMaxValue()
{
    return std::exchange (maxMeterValue, 0);
}
