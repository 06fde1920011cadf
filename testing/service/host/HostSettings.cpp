/*
 * Builds the host's settings from the environment. The control socket is taken only from an
 * absolute path, and the announced version is trimmed. Each delay overrides its default only when
 * it is all digits and at most seven characters. The bus scan interval is kept at 1 ms or more.
 */
#include "HostSettings.h"

#include <cstdlib>

namespace corvane::test
{
namespace
{
juce::String environmentValue (const char* name)
{
    const auto* value = std::getenv (name);
    // An unset variable gives an empty string, which callers read as "not given".
    return value != nullptr ? juce::String::fromUTF8 (value) : juce::String();
}

void readDelay (const char* name, int& delayMs)
{
    const auto text = environmentValue (name);

    if (text.isEmpty())
        return;

    // Seven digits at most keeps the value within int. "250" gives 250, while "-5" or "1.5" keeps
    // the default.
    if (!text.containsOnly ("0123456789") || text.length() > 7)
    {
        juce::Logger::writeToLog ("CorvaneServiceHost: " + juce::String (name) + " is not a number of milliseconds: " +
                                  text + ", " + juce::String (delayMs) + " used");
        return;
    }

    delayMs = text.getIntValue();
}
} // namespace

HostSettings HostSettings::fromEnvironment()
{
    HostSettings settings;
    const auto control = environmentValue (controlVariable);

    if (juce::File::isAbsolutePath (control))
        settings.controlSocket = juce::File (control);

    settings.announcedServiceVersion = environmentValue (serviceVersionVariable).trim();
    readDelay (arrivalDelayVariable, settings.arrivalDelayMs);
    readDelay (retryDelayVariable, settings.retryDelayMs);
    readDelay (busScanVariable, settings.busScanIntervalMs);
    // readDelay accepts "0", so a zero interval is raised to 1 here.
    settings.busScanIntervalMs = juce::jmax (1, settings.busScanIntervalMs);
    return settings;
}
} // namespace corvane::test
