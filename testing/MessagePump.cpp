#include "MessagePump.h"

#include <juce_events/juce_events.h>

#include <memory>

namespace corvane::test
{
namespace
{
// JUCE keeps the quit state private and offers no way back from it, which a program never needs
// but a test process that goes on after a quit does. An explicit instantiation may name private
// members; the friend function it defines hands them out.
template <typename Tag, typename Tag::Type member> struct PrivateMember
{
    friend typename Tag::Type get (Tag) { return member; }
};

struct QuitPosted
{
    using Type = juce::Atomic<int> juce::MessageManager::*;
    friend Type get (QuitPosted);
};

struct QuitReceived
{
    using Type = juce::Atomic<int> juce::MessageManager::*;
    friend Type get (QuitReceived);
};

template struct PrivateMember<QuitPosted, &juce::MessageManager::quitMessagePosted>;
template struct PrivateMember<QuitReceived, &juce::MessageManager::quitMessageReceived>;
} // namespace

bool pumpUntil (const std::function<bool()>& condition, int timeoutMs)
{
    auto* messageManager = juce::MessageManager::getInstance();
    jassert (messageManager->isThisTheMessageThread());

    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    while (!condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() >= deadline)
            return condition();

        messageManager->runDispatchLoopUntil (5);
    }

    return true;
}

bool waitWithoutPumping (const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    while (!condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() >= deadline)
            return condition();

        juce::Thread::sleep (5);
    }

    return true;
}

void pumpFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

bool pumpPosted (int rounds)
{
    for (int round = 0; round < rounds; ++round)
    {
        auto arrived = std::make_shared<bool> (false);

        if (!juce::MessageManager::callAsync ([arrived] { *arrived = true; }))
            return false;

        if (!pumpUntil ([&] { return *arrived; }))
            return false;
    }

    return true;
}

bool pumpPastDelay (int delayMs)
{
    auto fired = std::make_shared<bool> (false);
    juce::Timer::callAfterDelay (delayMs, [fired] { *fired = true; });
    return pumpUntil ([&] { return *fired; }, delayMs + defaultPumpTimeoutMs) && pumpPosted();
}

void restartMessageLoopAfterQuit()
{
    auto* instance = juce::MessageManager::getInstanceWithoutCreating();

    if (instance == nullptr || !instance->hasStopMessageBeenSent())
        return;

    auto& messageManager = *instance;
    auto& received = messageManager.*get (QuitReceived());
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + defaultPumpTimeoutMs;

    // The quit message is already queued behind whatever came before it; the loop stops once it
    // arrives.
    while (received.get() == 0 && juce::Time::getMillisecondCounterHiRes() < deadline)
        messageManager.runDispatchLoopUntil (5);

    jassert (received.get() != 0);
    received = 0;
    messageManager.*get (QuitPosted()) = 0;
}
} // namespace corvane::test
