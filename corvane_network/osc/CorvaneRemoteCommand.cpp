/*
 * Parses an OSC message's arguments into a command kind, an optional parameter name and a list of
 * values, keeping only int32, float32 and string arguments. The first argument picks the command,
 * and how the second is read depends on that command.
 */
#include "osc/CorvaneRemoteCommand.h"

namespace corvane::network
{
namespace
{
bool isNumber (const juce::OSCArgument& argument) noexcept
{
    return argument.isInt32() || argument.isFloat32();
}

juce::var toVar (const juce::OSCArgument& argument)
{
    if (argument.isInt32())
        return argument.getInt32();

    if (argument.isFloat32())
        return argument.getFloat32();

    // Callers pass only int32, float32 or string arguments, so this branch reads a string.
    return argument.getString();
}
} // namespace

const std::map<juce::String, CorvaneRemoteCommand::Command> CorvaneRemoteCommand::COMMANDS{
    {"get", CorvaneRemoteCommand::get},
    {"info", CorvaneRemoteCommand::info},
    {"set", CorvaneRemoteCommand::set},
};

CorvaneRemoteCommand::CorvaneRemoteCommand (const juce::OSCMessage& message, long long senderNodeId)
    : addressPattern (message.getAddressPattern())
    , nodeId (senderNodeId)
{
    const auto numArguments = message.size();

    // A non-string or unknown first argument leaves notACommand, but the remaining arguments are
    // still parsed.
    if (numArguments > 0 && message[0].isString())
    {
        // std::map compares juce::String with operator<, which is exact and case-sensitive.
        const auto found = COMMANDS.find (message[0].getString());

        if (found != COMMANDS.end())
            command = found->second;
    }

    if (numArguments > 1)
    {
        const auto& second = message[1];

        if (isNumber (second))
            values.add (toVar (second));
        else if (second.isString())
        {
            // Example: ("set","gain",0.5) gives parameter "gain" and values {0.5}. ("info","gain")
            // gives no parameter and values {"gain"}. ("info","gain","dB") gives parameter "gain"
            // and values {"dB"}.
            if (command == set || (command == info && numArguments > 2))
                parameter = second.getString();
            else
                values.add (second.getString());
        }
    }

    // From the third argument on, blobs and other argument types are skipped without notice.
    for (int i = 2; i < numArguments; ++i)
        if (isNumber (message[i]) || message[i].isString())
            values.add (toVar (message[i]));
}
} // namespace corvane::network
