/*
 * Keeps the map from command names to commands and runs each request line through it: parse, look
 * up the name, check the argument count, then call the handler. Registration objects fill the map
 * during static initialization, and run only reads it. Every failure becomes an error reply
 * instead of an exception.
 */
#include "HostCommandTable.h"

namespace corvane::test
{
std::map<juce::String, HostCommandTable::Command>& HostCommandTable::commands()
{
    // Built on first use, so registrations from other files' static objects find it.
    static std::map<juce::String, Command> table;
    return table;
}

const std::map<juce::String, HostCommandTable::Command>& HostCommandTable::getCommands()
{
    return commands();
}

HostCommandTable::Registration::Registration (Command command)
{
    // A duplicate name stops debug builds; in other builds the later registration replaces the
    // earlier one.
    jassert (commands().count (command.name) == 0);
    commands()[command.name] = std::move (command);
}

HostReply HostCommandTable::run (HostContext& context, const juce::String& line)
{
    try
    {
        const auto arguments = HostArguments::parse (line);
        const auto found = commands().find (arguments.getCommand());

        if (found == commands().end())
            return HostReply::error ("unknown command: " + arguments.getCommand());

        const auto& command = found->second;

        // A maxArguments of -1 removes the upper bound. With 2 and 2, three words get the usage
        // reply.
        if (arguments.size() < command.minArguments ||
            (command.maxArguments >= 0 && arguments.size() > command.maxArguments))
            return HostReply::error ("usage: " + command.name + " " + command.usage);

        return command.handler (context, arguments);
    }
    catch (const HostCommandError& refused)
    {
        // A refusal's reason is passed on as it is, without the "failed:" prefix used below.
        return HostReply::error (refused.what());
    }
    catch (const std::exception& failure)
    {
        return HostReply::error ("failed: " + juce::String (failure.what()));
    }
    catch (...)
    {
        return HostReply::error ("failed");
    }
}
} // namespace corvane::test
