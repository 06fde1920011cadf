#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

/** The command target of a window: child panels enter themselves into its map under the command
    ids they handle (and erase their entries when destroyed), and the window forwards the
    application command manager's questions and invocations to them. */
class ComponentCommandManager : public juce::ApplicationCommandTarget
{
public:
    /** The window's application command manager, which may be null. */
    explicit ComponentCommandManager (juce::ApplicationCommandManager* manager = nullptr);
    ~ComponentCommandManager() override;

    /** The application command manager given at construction, or null. */
    juce::ApplicationCommandManager* getApplicationCommandManager() const noexcept { return commandManager; }

    /** Asks every registered target once, in the order of its lowest command id, for its commands. */
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;

    /** Forwards to the target registered under the command id; nothing when there is none. */
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;

    /** Forwards to the target registered under the invocation's command id; false when none. */
    bool perform (const InvocationInfo& info) override;

    /** None here: a window continues the chain with the application's own target. */
    juce::ApplicationCommandTarget* getNextCommandTarget() override;

    /** Enters the target under the command id, replacing an earlier entry for that id. */
    void addTarget (juce::CommandID commandID, juce::ApplicationCommandTarget* target);

    /** Erases every entry that points at the target (a child being destroyed). */
    void removeTarget (const juce::ApplicationCommandTarget* target);

    /** The target registered for each command id, ordered by id. */
    std::map<juce::CommandID, juce::ApplicationCommandTarget*> commandTargets;

private:
    juce::ApplicationCommandManager* commandManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComponentCommandManager)
};
