/*
 * Records each command id and argument handed to the sender, in call order, until clear().
 */
#include "RecordingCommandSender.h"

namespace corvane::test
{
std::function<void (int, const juce::var&)> RecordingCommandSender::getSender()
{
    return [this] (int id, const juce::var& argument) { commands.push_back ({id, argument}); };
}
} // namespace corvane::test
