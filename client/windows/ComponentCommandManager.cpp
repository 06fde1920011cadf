/*
 * Routes application commands to the panels that registered for them. addTarget fills a map from
 * command id to target and removeTarget prunes it. getAllCommands, getCommandInfo and perform each
 * look a target up in that map and forward to it. The map holds raw pointers, so a panel has to be
 * removed before it is destroyed. An id with no entry, or with a null entry, yields nothing, and
 * perform then returns false.
 */
#include "ComponentCommandManager.h"

ComponentCommandManager::ComponentCommandManager (juce::ApplicationCommandManager* manager)
    : commandManager (manager)
{
}

ComponentCommandManager::~ComponentCommandManager()
{
    commandTargets.clear();
}

void ComponentCommandManager::addTarget (juce::CommandID commandID, juce::ApplicationCommandTarget* target)
{
    commandTargets[commandID] = target;
}

void ComponentCommandManager::removeTarget (const juce::ApplicationCommandTarget* target)
{
    for (auto entry = commandTargets.begin(); entry != commandTargets.end();)
        entry = entry->second == target ? commandTargets.erase (entry) : std::next (entry);
}

void ComponentCommandManager::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    // A panel registered under several ids lists all of them itself: ask it only once.
    juce::Array<juce::ApplicationCommandTarget*> asked;

    for (const auto& [id, target] : commandTargets)
    {
        if (target == nullptr || asked.contains (target))
            continue;

        asked.add (target);
        target->getAllCommands (commands);
    }
}

void ComponentCommandManager::getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    const auto found = commandTargets.find (commandID);

    if (found != commandTargets.end() && found->second != nullptr)
        found->second->getCommandInfo (commandID, result);
}

bool ComponentCommandManager::perform (const InvocationInfo& info)
{
    const auto found = commandTargets.find (info.commandID);

    if (found == commandTargets.end() || found->second == nullptr)
        return false;

    return found->second->perform (info);
}

juce::ApplicationCommandTarget* ComponentCommandManager::getNextCommandTarget()
{
    return nullptr;
}
