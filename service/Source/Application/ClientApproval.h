#pragma once

#include "profiles/CompatibilityIssue.h"
#include "transport/InterprocessConnectionServer.h"

#include <juce_core/juce_core.h>

#include <functional>

class AlertWindowManager;

/** Decides for each incoming client link whether it may connect, asking the user about clients
    from other computers it does not know yet, and raises the service's notices (local-network
    permission, profile-import problems) with their help links.

    A decision is stored in the state file only on an explicit ACCEPT or BLOCK; closing the alert
    denies once. Without a display an unknown remote client is refused once, with a log line, and
    nothing is stored. Message thread only. */
class ClientApproval
{
public:
    using Outcome = corvane::network::InterprocessConnectionServer::CONNECTION_REQUEST_OUTCOME;

    /** Hands a decision about a pending client (by address) to the peer endpoint. */
    using Decider = std::function<void (const juce::String& address, bool approved)>;

    /** Opens a help page. */
    using BrowserLauncher = std::function<void (const juce::URL&)>;

    /** The environment setting that replaces the base of the help links. */
    static constexpr const char* helpBaseVariable = "CORVANE_HELP_BASE_URL";

    /** `helpBase` is the folder or URL the help pages' file names are appended to. */
    ClientApproval (AlertWindowManager& alerts, Decider decider, juce::String helpBase,
                    BrowserLauncher launcher = defaultLauncher());

    /** The approval of one incoming socket. */
    Outcome approve (juce::StreamingSocket* socket);

    /** The same by address and locality (the socket's answer). */
    Outcome approve (const juce::String& address, bool isLocal);

    /** The local-network permission notice. */
    void showPermissionNotice();

    /** The notice of a profile-import problem; nothing for code 0. */
    void displayImportDialogueWindow (const shared::importExport::COMPATIBILITY_ISSUE_TYPE& issue);

    /** The help link of a notice ("network" or the import code's number), or empty. */
    juce::String getHelpLink (const juce::String& page) const;

    /** The help base of a program in `executableFolder`: CORVANE_HELP_BASE_URL when set, else
        the "help" folder beside the executable as a file URL. */
    static juce::String defaultHelpBase (const juce::File& executableFolder);

    static BrowserLauncher defaultLauncher();

private:
    void decide (const juce::String& address, int result);
    void showNotice (const juce::String& title, const juce::String& message, const juce::String& buttonText,
                     const juce::String& helpLink);

    AlertWindowManager& alerts;
    Decider decider;
    juce::String helpBase;
    BrowserLauncher launcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClientApproval)
};
