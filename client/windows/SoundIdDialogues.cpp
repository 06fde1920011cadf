/*
 * Answers the measurement and profile-import requests of a connected service with alert windows,
 * and sends the user's answers back as network messages. Each alert callback holds a weak
 * reference, so a click arriving after this object is gone is dropped. A profile import is tracked
 * as a shared Offer. The Offer passes through a question, then either a naming alert or an
 * overwrite choice with a confirmation. answer marks the Offer answered, so it sends at most one
 * reply. A newer request, or destruction, declines the open Offer first.
 */
#include "SoundIdDialogues.h"

#include "controller/NetworkController.h"
#include "messages/CommandMessage.h"
#include "messages/SoundIdImportProfileMessage.h"
#include "messages/SoundIdMeasureMessage.h"
#include "model/IDs.h"

namespace
{
namespace IDs = shared::IDs;
using Controller = corvane::network::NetworkController;

constexpr int everyConnection = -1;

juce::String shownText (const juce::String& text)
{
    // Longer text is cut to maxShownTextLength characters and marked with "..."; text of exactly
    // that length is shown whole.
    return text.length() > SoundIdDialogues::maxShownTextLength
               ? text.substring (0, SoundIdDialogues::maxShownTextLength) + "..."
               : text;
}

/** The offered name without control characters (a one-line field), cut to a sane length; the
    profile-name filter then upper-cases it and applies the device's rules. */
juce::String cleanOfferedName (const juce::String& name)
{
    juce::String clean;

    // The name is cut before filtering, so a name with control characters comes out shorter than
    // maxOfferedNameLength. Characters from 0x20 upward are kept except DEL, which drops tabs and
    // newlines.
    for (auto c : name.substring (0, SoundIdDialogues::maxOfferedNameLength))
        if (c >= 0x20 && c != 0x7f)
            clean += juce::String::charToString (c);

    return clean;
}

juce::ValueTree findNode (const juce::ValueTree& device)
{
    auto tree = device;

    // Walks up to the nearest Node, which may be the device tree itself; the result is an invalid
    // tree when there is none.
    while (tree.isValid() && !tree.hasType (IDs::Node))
        tree = tree.getParent();

    return tree;
}
} // namespace

struct SoundIdDialogues::Offer
{
    juce::String profileName;
    bool answered = false;
};

SoundIdDialogues::SoundIdDialogues (AlertWindowManager& alertsToUse,
                                    corvane::network::NetworkController& controllerToUse, Context contextToUse)
    : alerts (alertsToUse)
    , controller (controllerToUse)
    , context (std::move (contextToUse))
{
}

SoundIdDialogues::~SoundIdDialogues()
{
    if (openOffer != nullptr)
        decline (openOffer);

    // Clearing the master reference makes every weak reference held by a pending alert callback
    // return null from here on.
    masterReference.clear();
}

int SoundIdDialogues::showAlert (const juce::String& title, const juce::String& message,
                                 const std::vector<VexaAlertWindow::ButtonDetails>& buttons,
                                 std::function<void (SoundIdDialogues&, int, const juce::String&)> onResult,
                                 const juce::String& editorText, juce::Component* custom)
{
    AlertWindowManager::Callback callback;

    // Without onResult no callback is passed at all, as for the notices that ask nothing.
    if (onResult)
    {
        juce::WeakReference<SoundIdDialogues> self (this);
        // The weak reference lets an alert that outlives this object close without touching it.
        callback = [self, onResult] (int result, juce::String text)
        {
            if (auto* dialogues = self.get())
                onResult (*dialogues, result, text);
        };
    }

    return alerts.showAlertWindow (title, message, buttons, juce::MessageBoxIconType::NoIcon, read (context.mainWindow),
                                   std::move (callback), editorText, custom);
}

// Measurement mode ------------------------------------------------------------------------------

void SoundIdDialogues::measurementModeRequestReceived (corvane::network::INode*)
{
    // A result of 1 sends the new-profile command and then the answer 1; any other result sends
    // only the answer 0.
    showAlert ("Measurement Mode", "Would you like to enter measurement mode?", {{"OKAY", true}, {"CANCEL", true}},
               [] (SoundIdDialogues& self, int result, const juce::String&)
               {
                   if (result == 1)
                       self.sendMeasurementCommand();

                   self.sendMeasurementAnswer (result == 1 ? 1 : 0);
               });
}

void SoundIdDialogues::sendMeasurementCommand()
{
    const auto device = read (context.deviceTree);
    const auto node = findNode (device);

    // A node's id may be 0: only an absent `uid` means "no node".
    auto* peer = node.hasProperty (IDs::uid)
                     ? controller.getNodeManager().getNode ((juce::int64) node.getProperty (IDs::uid))
                     : nullptr;

    if (peer == nullptr)
    {
        juce::Logger::writeToLog ("SoundID: no service node for the device; measurement command not sent");
        return;
    }

    shared::messages::CommandMessage<106> command;
    command.commandId = newProfileCommandId;
    command.deviceKey = (int) device.getProperty (IDs::key, 0);
    // The value is a one-element array holding the upper-cased measurement name.
    command.value = juce::Array<juce::var>{juce::String (newMeasurementName).toUpperCase()};
    send (command, Controller::ToConnection, peer->getConnectionId(), "measurement command");
}

void SoundIdDialogues::sendMeasurementAnswer (int answerValue)
{
    shared::messages::SoundIdMeasureMessage message;
    message.answer = answerValue;
    // The answer goes to every connection, not only to the node that asked.
    send (message, Controller::ToAllConnections, everyConnection, "measurement answer");
}

// Profile import ---------------------------------------------------------------------------------

void SoundIdDialogues::importProfileRequestReceived (corvane::network::INode*, const juce::String& profileName)
{
    // The service pairs answers with offers by their order: the offer this one replaces is
    // answered first.
    if (openOffer != nullptr)
        decline (openOffer);

    openOffer = std::make_shared<Offer>();
    openOffer->profileName = cleanOfferedName (profileName);
    showImportQuestion (openOffer);
}

void SoundIdDialogues::showImportQuestion (OfferPtr offer)
{
    // When the state marks the profile list full, the create button is given false instead of
    // true.
    const bool listFull = (bool) read (context.mainWindowState).getProperty (IDs::ProfileListFull, false);

    showAlert ("IMPORT PROFILE",
               "It appears you are importing a Profile from Sonarworks SoundID Reference Software. Would you like to "
               "create a new Profile or overwrite an existing Profile?",
               {{"CREATE A NEW PROFILE", !listFull}, {"OVERWRITE EXISTING PROFILE", true}, {"CANCEL", true}},
               [offer] (SoundIdDialogues& self, int result, const juce::String&)
               {
                   // A replaced or finished offer ignores its alert, so a late click cannot
                   // produce a second reply.
                   if (offer->answered)
                       return;

                   // Overwriting needs a valid profiles tree; without one, result 2 declines just
                   // as cancel does.
                   if (result == 1)
                       self.showNamingAlert (offer);
                   else if (result == 2 && self.read (self.context.profilesTree).isValid())
                       self.showOverwriteChoice (offer);
                   else
                       self.decline (offer);
               });
}

void SoundIdDialogues::showNamingAlert (OfferPtr offer)
{
    showAlert (
        "SAVE NEW PROFILE", {}, {{"SAVE PROFILE", true}, {"CANCEL", true}},
        [offer] (SoundIdDialogues& self, int result, const juce::String& text)
        {
            if (result == 1)
                self.answer (offer, 1, 0, text.toUpperCase(), 0);
            else
                self.decline (offer);
        },
        offer->profileName);

    alerts.setTextFilter (read (context.profileNameFilter));
}

void SoundIdDialogues::showOverwriteChoice (OfferPtr offer)
{
    // A fresh dialogue is built on each call, including when BACK returns here from the
    // confirmation.
    auto dialogue = std::make_unique<ProfileOverwriteDialogueComponent> (
        read (context.profilesTree), read (context.valueModelService), offer->profileName);
    dialogue->setSize (overwriteWidth, overwriteHeight);
    auto* shown = dialogue.get();

    showAlert (
        "OVERWRITE PROFILE?", {}, {{"OK", true}, {"CANCEL", true}},
        [offer, shown] (SoundIdDialogues& self, int result, const juce::String&)
        {
            if (offer->answered)
                return;

            int index = 0;
            juce::String chosenName, newName;

            // Comparing with shown makes a click from an older overwrite alert decline, rather
            // than read the details of a newer dialogue.
            if (result == 1 && self.overwriteDialogue.get() == shown &&
                self.overwriteDialogue->getDetails (index, chosenName, newName))
            {
                // The hidden alert lets go of the dialogue as it is deleted.
                self.overwriteDialogue.reset();
                self.showConfirmation (offer, index, chosenName, newName);
            }
            else
            {
                self.decline (offer);
            }
        },
        {}, shown);

    // Replaced only now: the request above has closed the alert that may still show the old one.
    overwriteDialogue = std::move (dialogue);
}

void SoundIdDialogues::showConfirmation (OfferPtr offer, int index, const juce::String& chosenName,
                                         const juce::String& newName)
{
    showAlert ("CONFIRM",
               ProfileOverwriteDialogueComponent::getConfirmationText (chosenName, newName),
               {{"BACK", true}, {"CONFIRM", true}, {"CANCEL", true}},
               [offer, index, newName] (SoundIdDialogues& self, int result, const juce::String&)
               {
                   if (offer->answered)
                       return;

                   // Result 2 confirms and sends mode 1 with the chosen index; result 1 goes back
                   // and reopens the overwrite choice for the same offer.
                   if (result == 2)
                       self.answer (offer, 1, 1, newName.toUpperCase(), index);
                   else if (result == 1)
                       self.showOverwriteChoice (offer);
                   else
                       self.decline (offer);
               });
}

void SoundIdDialogues::answer (const OfferPtr& offer, int accepted, int mode, const juce::String& name, int index)
{
    // A null or already answered offer sends nothing, so each offer yields at most one import
    // message through this path.
    if (offer == nullptr || offer->answered)
        return;

    offer->answered = true;

    // Only the offer still open is cleared; answering an older offer leaves a newer open one in
    // place.
    if (openOffer == offer)
        openOffer.reset();

    // The naming path sends mode 0 with index 0; the overwrite path sends mode 1 with the chosen
    // index.
    shared::messages::SoundIdImportProfileMessage message;
    message.accepted = accepted;
    message.mode = mode;
    message.profileName = name;
    message.profileIndex = index;
    send (message, Controller::ToAllConnections, everyConnection, "profile import answer");
}

// Notices and the waiting box --------------------------------------------------------------------

void SoundIdDialogues::importProfileStatusReceived (corvane::network::INode*, const juce::String& status)
{
    // The status is shortened by shownText; no callback is passed, because the notice asks
    // nothing.
    showAlert ("SoundID Reference Profile Import Error", shownText (status), {{"OKAY", true}}, {});
}

void SoundIdDialogues::connectedDevicesRequestReceived (corvane::network::INode*)
{
    auto wheel = std::make_unique<LoadingWheel> ("VEXA Control is connecting with SoundID Reference, please wait...");
    wheel->setSize (wheelWidth, wheelHeight);

    // The wheel is shown as the alert's custom component while this object keeps owning it through
    // loadingWheel.
    const int alertId = showAlert ({}, {}, {{"CANCEL", true}}, {}, {}, wheel.get());

    // Replaced after the request has closed the box that may still show the old wheel.
    loadingWheel = std::move (wheel);

    juce::WeakReference<SoundIdDialogues> self (this);
    dismissConnectingAlert = [self, alertId]
    {
        auto* dialogues = self.get();

        // A true result from dismissWindow, or an owner already destroyed, ends the work here.
        if (dialogues == nullptr || dialogues->alerts.dismissWindow (alertId))
            return;

        // An end that comes while the box is still being built (its first 100 ms) closes it once
        // it stands, rather than leaving it open after the waiting is over.
        const auto* current = dialogues->alerts.getCurrentAlert();

        // A retry after buildWaitMs is scheduled only when no alert stands yet or the current one
        // has a lower id, meaning this box may still be coming; the retry runs once.
        if (current == nullptr || current->alertId < alertId)
            juce::Timer::callAfterDelay (buildWaitMs,
                                         [self, alertId]
                                         {
                                             if (auto* later = self.get())
                                                 later->alerts.dismissWindow (alertId);
                                         });
    };
}

void SoundIdDialogues::exportAbortedStatusReceived (corvane::network::INode*, const juce::String&)
{
    if (!dismissConnectingAlert)
        return;

    // The function is moved out and cleared before it runs, so a second abort status finds nothing
    // to run.
    auto dismiss = std::move (dismissConnectingAlert);
    dismissConnectingAlert = nullptr;
    dismiss();
}

void SoundIdDialogues::send (corvane::network::CorvaneBaseMessage& message, int scheme, int destination,
                             const juce::String& what)
{
    // With the controller not started, the message is dropped without a log line.
    if (!controller.isStarted())
        return;

    try
    {
        controller.sendMessage (message, (Controller::MessageSendScheme) scheme, destination);
    }
    catch (const std::exception& error)
    {
        juce::Logger::writeToLog ("SoundID: " + what + " not sent: " + juce::String (error.what()));
    }
}
