// The main of every benchmark program: this thread is JUCE's message thread for the whole run,
// since the pollers, controllers and clients that benchmarks drive post their work to it.

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Callbacks that objects posted while being destroyed run before JUCE shuts down.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    return 0;
}
