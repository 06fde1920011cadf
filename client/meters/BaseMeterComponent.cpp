#include "BaseMeterComponent.h"

#include "MeterLevels.h"

#include <cmath>

namespace
{
juce::AccessibilityActions createActions (BaseMeterComponent& meter)
{
    return juce::AccessibilityActions().addAction (
        juce::AccessibilityActionType::press,
        [&meter]
        {
            if (auto& sink = BaseMeterComponent::ValueAccessibilityAnnouncer::getSink())
                sink (MeterLevels::valueText (meter.getDisplayLevel()),
                      juce::AccessibilityHandler::AnnouncementPriority::low);
        });
}
} // namespace

BaseMeterComponent::ValueAccessibilityAnnouncer::ValueAccessibilityAnnouncer (BaseMeterComponent& meter)
    : juce::AccessibilityHandler (meter, juce::AccessibilityRole::button, createActions (meter))
{
}

BaseMeterComponent::ValueAccessibilityAnnouncer::~ValueAccessibilityAnnouncer() = default;

juce::String BaseMeterComponent::ValueAccessibilityAnnouncer::getHelp() const
{
    return helpText;
}

BaseMeterComponent::ValueAccessibilityAnnouncer::Sink& BaseMeterComponent::ValueAccessibilityAnnouncer::getSink()
{
    static Sink sink = [] (const juce::String& text, juce::AccessibilityHandler::AnnouncementPriority priority)
    { juce::AccessibilityHandler::postAnnouncement (text, priority); };
    return sink;
}

BaseMeterComponent::BaseMeterComponent (shared::MeterDescription meterDescription, int meterIndex)
    : description (std::move (meterDescription))
    , index (meterIndex)
{
    setTitle (description.name + " Meter");
    setFramesPerSecond (25);
}

BaseMeterComponent::~BaseMeterComponent() = default;

std::unique_ptr<juce::AccessibilityHandler> BaseMeterComponent::createAccessibilityHandler()
{
    return std::make_unique<ValueAccessibilityAnnouncer> (*this);
}

void BaseMeterComponent::update()
{
    // A target that is not a number counts as silence; the display never falls below silence.
    const auto target = std::isnan (targetLevel) ? MeterLevels::silence : targetLevel;
    displayLevel = juce::jmax (MeterLevels::silence, target, displayLevel - 1.0);

    const auto newLitHeight = MeterLevels::litHeight (displayLevel, barArea.getHeight());

    if (newLitHeight != litHeight)
    {
        litHeight = newLitHeight;
        litHeightChanged();
        repaint (getLevelBounds());
    }
}

void BaseMeterComponent::timerCallback()
{
    ++frameCounter;
    update();
}

void BaseMeterComponent::setBarArea (juce::Rectangle<int> area)
{
    barArea = area;
    const auto newLitHeight = MeterLevels::litHeight (displayLevel, barArea.getHeight());

    if (newLitHeight != litHeight)
    {
        litHeight = newLitHeight;
        litHeightChanged();
    }
}

void BaseMeterComponent::refreshValueLabel (juce::Label& label) const
{
    if (frameCounter % 12 == 0 || label.getText().isEmpty())
        label.setText (MeterLevels::valueText (displayLevel), juce::dontSendNotification);
}

bool BaseMeterComponent::reachesUpperSegment() const
{
    return litHeight > MeterLevels::lowerSegmentTop (barArea.getHeight());
}
