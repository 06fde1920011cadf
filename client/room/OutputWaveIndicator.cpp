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

    if (window.has_value())
    {
        if (window->isEmpty())
            return;

        juce::Path circle;
        circle.addEllipse (*window - getPosition().toFloat());
        g.reduceClipRegion (circle);
    }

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
    repaint();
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
