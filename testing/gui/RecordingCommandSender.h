#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace corvane::test
{
/** Stands in for the content panel's command sender: records every device command it is
    handed instead of sending it. */
class RecordingCommandSender
{
public:
    struct Command
    {
        int id;
        juce::var argument;
    };

    /** A sender function that records into this object; it must not outlive it. */
    std::function<void (int, const juce::var&)> getSender();

    const std::vector<Command>& getCommands() const { return commands; }
    void clear() { commands.clear(); }

private:
    std::vector<Command> commands;
};
} // namespace corvane::test
