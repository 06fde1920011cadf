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

/** The one timer that steps every meter's frame. A timer per meter made JUCE's timer thread wake
    for each meter on each frame (it is told of every callback it hands out): over a thousand
    wake-ups a second with the metering window open, and as many of the message thread, which
    cost more than drawing the meters. The clock lives while meters hold it and goes with the
    last of them. Message thread. */
class BaseMeterComponent::FrameClock : private juce::Timer
{
public:
    /** The clock the meters share, made when the first meter needs it. */
    static std::shared_ptr<FrameClock> get()
    {
        auto clock = instance().lock();

        if (clock == nullptr)
        {
            clock.reset (new FrameClock());
            instance() = clock;
        }

        return clock;
    }

    ~FrameClock() override { stopTimer(); }

    void add (BaseMeterComponent& meter)
    {
        meters.add (&meter);

        if (!isTimerRunning())
            startTimerHz (framesPerSecond);
    }

    void remove (BaseMeterComponent& meter)
    {
        meters.remove (&meter);

        if (meters.isEmpty())
            stopTimer();
    }

    bool isRunning() const noexcept { return isTimerRunning(); }
    int getNumMeters() const noexcept { return meters.size(); }

    static std::weak_ptr<FrameClock>& instance()
    {
        static std::weak_ptr<FrameClock> clock;
        return clock;
    }

private:
    FrameClock() = default;

    void timerCallback() override
    {
        // A meter may go during another's frame: the list allows that while it calls.
        meters.call ([] (BaseMeterComponent& meter) { meter.timerCallback(); });
    }

    juce::ListenerList<BaseMeterComponent> meters;
};

BaseMeterComponent::BaseMeterComponent (shared::MeterDescription meterDescription, int meterIndex)
    : description (std::move (meterDescription))
    , index (meterIndex)
    , frameClock (FrameClock::get())
{
    setTitle (description.name + " Meter");
    frameClock->add (*this);
}

BaseMeterComponent::~BaseMeterComponent()
{
    frameClock->remove (*this);
}

bool BaseMeterComponent::isFrameClockRunning()
{
    const auto clock = FrameClock::instance().lock();
    return clock != nullptr && clock->isRunning();
}

int BaseMeterComponent::getNumMetersOnFrameClock()
{
    const auto clock = FrameClock::instance().lock();
    return clock != nullptr ? clock->getNumMeters() : 0;
}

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
