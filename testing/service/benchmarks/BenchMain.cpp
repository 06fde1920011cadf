// The end-to-end benchmarks run the test host and control clients; the clients need this
// thread as their message thread.

#include "testing/MessagePump.h"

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
    corvane::test::pumpFor (50);
    return 0;
}
