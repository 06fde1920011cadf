#pragma once

#include <juce_osc/juce_osc.h>

#include <map>

namespace corvane::network
{
/** One remote-control command parsed from a received OSC message.

    The first argument names the command (get, set or info); what follows is the parameter name
    and the values the command carries.
*/
class CorvaneRemoteCommand
{
public:
    /** The commands a remote peer can send. */
    enum Command : unsigned char
    {
        get = 0,
        set = 1,
        info = 2,
        notACommand = 255
    };

    /** The command words, compared exactly (case-sensitive). */
    static const std::map<juce::String, Command> COMMANDS;

    /** Parses a received message; nodeId is the sending peer node's id, -1 when unknown. */
    CorvaneRemoteCommand (const juce::OSCMessage& message, long long nodeId);

    /** True when the first argument named one of the commands. */
    bool isValidCommand() const noexcept { return command != notACommand; }

    Command command = notACommand;
    juce::OSCAddressPattern addressPattern;
    juce::String parameter;
    juce::Array<juce::var> values;
    long long nodeId = -1;
};
} // namespace corvane::network
