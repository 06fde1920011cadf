// The host process itself:
//   help   -> {"<name>": "<name> <usage>", ...} for every command of this host
//   quit   answers ok, then the application quits as when the system asks it to

#include "HostCommandTable.h"

#include <juce_events/juce_events.h>

namespace corvane::test
{
namespace
{
const HostCommandTable::Registration help{{"help", "", 0, 0,
                                           [] (HostContext&, const HostArguments&)
                                           {
                                               auto* usages = new juce::DynamicObject();

                                               for (const auto& [name, command] : HostCommandTable::getCommands())
                                                   usages->setProperty (name, (name + " " + command.usage).trim());

                                               return HostReply::json (usages);
                                           }}};

const HostCommandTable::Registration quit{{"quit", "", 0, 0,
                                           [] (HostContext&, const HostArguments&)
                                           {
                                               // After the reply has gone out.
                                               juce::MessageManager::callAsync (
                                                   []
                                                   {
                                                       if (auto* application = juce::JUCEApplicationBase::getInstance())
                                                           application->systemRequestedQuit();
                                                   });

                                               return HostReply::ok();
                                           }}};
} // namespace
} // namespace corvane::test
