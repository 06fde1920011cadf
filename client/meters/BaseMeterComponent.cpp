#include "BaseMeterComponent.h"

#include "MeterLevels.h"
#include "widgets/VBlankFrameClock.h"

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

/** The one clock that steps every meter's frame. A timer per meter made JUCE's timer thread wake
    for each meter on each frame (it is told of every callback it hands out): over a thousand
    wake-ups a second with the metering window open, and as many of the message thread, which
    cost more than drawing the meters. It rides on the refresh of the windows that show meters, so
    the frames cost no wake-up of their own and their repaints are painted in the same pass. Once
    every meter has settled (its bar at its target) for as many frames as a value label waits for
    its next refresh, the clock stops; a new target starts it again. The clock lives while meters
    hold it and goes with the last of them. Message thread. */
class BaseMeterComponent::FrameClock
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

    void add (BaseMeterComponent& meter)
    {
        meters.add (&meter);
        clock.attach (meter);
        wake();
    }

    void remove (BaseMeterComponent& meter)
    {
        meters.remove (&meter);
        clock.detach (meter);

        if (meters.isEmpty())
            clock.stop();
    }

    /** A meter is not at its target: frames run until every meter has settled again. */
    void wake()
    {
        settledFrames = 0;

        if (!meters.isEmpty())
            clock.start();
    }

    bool isRunning() const noexcept { return clock.isRunning(); }
    bool isOnWindowRefresh() const noexcept { return clock.isOnWindowRefresh(); }
    int getNumMeters() const noexcept { return meters.size(); }

    static std::weak_ptr<FrameClock>& instance()
    {
        static std::weak_ptr<FrameClock> clock;
        return clock;
    }

private:
    FrameClock() = default;

    void frame()
    {
        auto allSettled = true;

        // A meter may go during another's frame: the list allows that while it calls.
        meters.call (
            [&allSettled] (BaseMeterComponent& meter)
            {
                meter.timerCallback();
                allSettled = allSettled && meter.isSettled();
            });

        settledFrames = allSettled ? settledFrames + 1 : 0;

        if (settledFrames >= framesPerValueLabelRefresh)
            clock.stop();
    }

    juce::ListenerList<BaseMeterComponent> meters;
    VBlankFrameClock clock{framesPerSecond, [this] { frame(); }};
    int settledFrames = 0;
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

bool BaseMeterComponent::isFrameClockOnWindowRefresh()
{
    const auto clock = FrameClock::instance().lock();
    return clock != nullptr && clock->isOnWindowRefresh();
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

void BaseMeterComponent::setTargetLevel (double level)
{
    targetLevel = level;

    if (!isSettled())
        frameClock->wake();
}

double BaseMeterComponent::getSettledLevel() const noexcept
{
    // A target that is not a number counts as silence; the display never falls below silence.
    return std::isnan (targetLevel) ? MeterLevels::silence : juce::jmax (MeterLevels::silence, targetLevel);
}

bool BaseMeterComponent::isSettled() const noexcept
{
    return displayLevel == getSettledLevel();
}

void BaseMeterComponent::update()
{
    displayLevel = juce::jmax (getSettledLevel(), displayLevel - 1.0);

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
    if (frameCounter % framesPerValueLabelRefresh == 0 || label.getText().isEmpty())
        label.setText (MeterLevels::valueText (displayLevel), juce::dontSendNotification);
}

bool BaseMeterComponent::reachesUpperSegment() const
{
    return litHeight > MeterLevels::lowerSegmentTop (barArea.getHeight());
}
