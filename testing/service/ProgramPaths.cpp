/*
 * Turns the build's compile-time program paths into files; without CORVANE_SERVICE_HOST the host
 * file is default-constructed.
 */
#include "ProgramPaths.h"

namespace corvane::test
{
juce::File serviceProgram()
{
    return juce::File (CORVANE_SERVICE_PROGRAM);
}

juce::File serviceHostProgram()
{
#ifdef CORVANE_SERVICE_HOST
    return juce::File (CORVANE_SERVICE_HOST);
#else
    return {};
#endif
}
} // namespace corvane::test
