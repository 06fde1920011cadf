/*
 * Decides whether a network client may connect, and shows this program's notices with an optional
 * help page. approve accepts local clients and remembered acceptances and rejects remembered
 * refusals. Otherwise it queues an alert and answers PENDING; the user's choice later reaches
 * decide, which stores it when it is to be remembered and passes it to the decider. Without a
 * display nothing is asked or shown, and the text is only logged.
 */
#include "Application/ClientApproval.h"

#include "UI/AlertWindowManager.h"
#include "UI/DisplayAvailability.h"
#include "corvane_text/ExternalText.h"
#include "state/ConnectionRequestsManager.h"

#include <cstring>

namespace
{
/** A stored decision, as ConnectionRequestsManager reports it. */
constexpr int storedAccepted = 0;
// Any other stored state counts as undecided, so the user is asked.
constexpr int storedRefused = 1;

// One import notice, matched by code against the compatibility issue's int value.
struct Notice
{
    int code;
    const char* title;
    const char* message;
};

// Issue codes missing from this table get the generic message and no help page.
const Notice importNotices[] = {
    {1, "IMPORT ERROR",
     "The firmware version installed is incompatible. In order to export your profiles please update to the latest "
     "firmware via the 'Check for Updates' option found in the VEXA Control Help Menu."},
    {2, "IMPORT ERROR",
     "The VEXA Control version installed is incompatible. Please update to the latest version via downloads in "
     "order to export your profiles"},
    {4, "IMPORT ERROR", "The profile contains invalid data. Make sure you are exporting a valid profile file type."},
    {5, "IMPORT ERROR", "VEXA Mini cannot be detected. Please ensure the device is connected and try again."},
    {6, "IMPORT ERROR", "The profile path is invalid or inaccessible. Make sure a valid file is being used."},
    {8, "IMPORT ERROR",
     "The profile you are tying to import is for a different device. Make sure to re-export the profile from the "
     "correct device."},
    {9, "SOUNDID REFERENCE IMPORT ERROR",
     "The SoundID Reference profile you are trying to import is incompatible with the current device. Make sure to "
     "use the correct settings when exporting the profile from the SoundID Reference app."},
};

/** The help page of each notice: one table, "network" for the permission notice. */
const std::pair<const char*, const char*> helpPages[] = {
    {"network", "local-network.html"},  {"1", "import-firmware.html"},         {"2", "import-control-version.html"},
    {"4", "import-invalid-data.html"},  {"5", "import-device-not-found.html"}, {"6", "import-file-path.html"},
    {"8", "import-other-product.html"}, {"9", "import-soundid-profile.html"},
};
} // namespace

ClientApproval::ClientApproval (AlertWindowManager& alertsToUse, Decider deciderToUse, juce::String helpBaseToUse,
                                BrowserLauncher launcherToUse)
    : alerts (alertsToUse)
    , decider (std::move (deciderToUse))
    , helpBase (std::move (helpBaseToUse))
    , launcher (std::move (launcherToUse))
{
}

// Opens the URL in the system's default browser; the constructor accepts any other launcher
// instead.
ClientApproval::BrowserLauncher ClientApproval::defaultLauncher()
{
    return [] (const juce::URL& url) { url.launchInDefaultBrowser(); };
}

juce::String ClientApproval::defaultHelpBase (const juce::File& executableFolder)
{
    // The environment variable is used only when set, non-empty and accepted by refuseInvalid;
    // otherwise help comes from the help folder beside the executable, as a file URL.
    if (const auto* base = std::getenv (helpBaseVariable); base != nullptr && *base != 0)
        if (const auto text = shared::ExternalText::refuseInvalid (
                base, std::strlen (base), "the environment (" + juce::String (helpBaseVariable) + ")"))
            return *text;

    return juce::URL (executableFolder.getChildFile ("help")).toString (false);
}

juce::String ClientApproval::getHelpLink (const juce::String& page) const
{
    // Trailing slashes of the base are trimmed so that exactly one separator joins it to the file,
    // whether or not the base ends in one. A page name not in helpPages gives an empty link.
    for (const auto& [name, file] : helpPages)
        if (page == name)
            return helpBase.trimCharactersAtEnd ("/") + "/" + file;

    return {};
}

ClientApproval::Outcome ClientApproval::approve (juce::StreamingSocket* socket)
{
    // A missing socket has no address to ask about, so it is rejected.
    if (socket == nullptr)
        return Outcome::REJECT;

    return approve (socket->getHostName(), socket->isLocal());
}

ClientApproval::Outcome ClientApproval::approve (const juce::String& address, bool isLocal)
{
    const auto state = shared::ConnectionRequestsManager::getClientAprovalState (address);

    // A local client is accepted even when its address is stored as refused.
    if (isLocal || state == storedAccepted)
        return Outcome::ACCEPT;

    if (state == storedRefused)
        return Outcome::REJECT;

    // The refusal here is not stored, so the client is asked about again on a later attempt when a
    // display is available.
    if (!DisplayAvailability::hasDisplay())
    {
        juce::Logger::writeToLog ("No display to ask about the client " + address + ": refused this time");
        return Outcome::REJECT;
    }

    // The callback captures this, so the object must outlive any queued alert.
    alerts.queueAlertWindow (
        "ACCEPT CONNECTION REQUEST",
        "IP Address: " + address + "\nThis device is trying to connect to your VEXA. How would you like to proceed?",
        {"ACCEPT", "DENY", "BLOCK"}, [this, address] (int result, juce::String) { decide (address, result); });
    // The final answer reaches the caller only through the decider, once the user chooses.
    return Outcome::PENDING;
}

void ClientApproval::decide (const juce::String& address, int result)
{
    // ACCEPT (1) and BLOCK (0) are remembered; DENY (2) and a closed alert (-1) deny once.
    if (result == 1 || result == 0)
        shared::ConnectionRequestsManager::updateClientState (address, result == 1);

    // The decider runs for every result and gets true only for ACCEPT.
    decider (address, result == 1);
}

void ClientApproval::showPermissionNotice()
{
    showNotice ("LOCAL NETWORK PERMISSIONS NEEDED", "Enable network permissions within the OS settings.", "OK",
                getHelpLink ("network"));
}

void ClientApproval::displayImportDialogueWindow (const shared::importExport::COMPATIBILITY_ISSUE_TYPE& issue)
{
    if (issue == shared::importExport::NO_ISSUE)
        return;

    // The first notice with the issue's code is shown, with the help page named by that code as
    // text; for example, code 8 uses page "8".
    for (const auto& notice : importNotices)
        if (notice.code == (int) issue)
            return showNotice (notice.title, notice.message, "CLOSE", getHelpLink (juce::String (notice.code)));

    showNotice ("IMPORT ERROR", "An unknown error occurred while importing the profile.", "CLOSE", {});
}

void ClientApproval::showNotice (const juce::String& title, const juce::String& message, const juce::String& buttonText,
                                 const juce::String& helpLink)
{
    if (!DisplayAvailability::hasDisplay())
    {
        juce::Logger::writeToLog (title + ": " + message);
        return;
    }

    // The launcher is copied into the callback, which does not touch this object. HELP, the first
    // button, returns 1.
    alerts.showAlertWindow (title, message, {"HELP", buttonText}, juce::MessageBoxIconType::NoIcon, nullptr,
                            [launch = launcher, helpLink] (int result, juce::String)
                            {
                                // Only HELP opens the page; a closed notice counts as its last button.
                                if (result == 1 && helpLink.isNotEmpty() && launch)
                                    launch (juce::URL (helpLink));
                            });
}
