// The profile intake of SoundIdManager: link messages 112 and 113, device command 8, the offer to
// the control clients and their answers.

#include "SoundIdManager/SoundIdManager.h"

#include "Network/NetworkDeviceServer.h"
#include "SoundId/EncryptedProfileMessage.h"
#include "SoundId/ProfileMessage.h"
#include "SoundId/SoundIDProfileParser.h"
#include "SoundId/Status.h"
#include "SoundIdManager/SoundIdLogText.h"
#include "controller/NetworkController.h"
#include "corvane_text/ExternalText.h"
#include "messages/SoundIdImportProfileMessage.h"
#include "messages/SoundIdTextMessage.h"
#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"
#include "profiles/BoundedJson.h"
#include "profiles/ProfileDecryptor.h"

#include <cstring>

namespace IDs = shared::IDs;
using namespace Corvane::VexaSoundId;
using SoundIdLogText::withConnection;

namespace
{
// User texts sent through sendImportStatus on the device-command path.
const juce::String invalidFileText ("Profile import failed due to an invalid file.");
const juce::String noDeviceText ("Profile import failed: no device to import into.");

// Values of the mode field in an import answer.
enum ImportMode
{
    createNewProfile = 0,
    overwriteProfile = 1
};

// Any type other than ProfileMessage maps to the encrypted source, so this is used only with the
// two link message types.
template <typename T> SoundIdOffers::Source sourceOf()
{
    return std::is_same_v<T, ProfileMessage> ? SoundIdOffers::Source::profileMessage
                                             : SoundIdOffers::Source::encryptedProfileMessage;
}

/** The bytes as text when they are UTF-8 (up to a first NUL), else empty: encrypted bytes are
    not text, and JUCE must never be handed bytes that are not UTF-8. */
juce::String plainText (const juce::MemoryBlock& bytes)
{
    if (bytes.getSize() == 0)
        return {};

    const auto* data = static_cast<const char*> (bytes.getData());
    // strnlen stops at the block's end, so a block without a NUL is taken whole; a NUL first byte
    // gives length 0 and so empty text.
    const auto length = (int) strnlen (data, bytes.getSize());

    if (length == 0 || !shared::ExternalText::isWellFormed (data, (size_t) length))
        return {};

    return juce::String::fromUTF8 (data, length);
}

/** Whether `index` is a slot of the device: within the range of the active-slot param's value
    model, or, without a published range, the index of one of the Profiles' slots. */
bool isSlotOfDevice (const juce::ValueTree& state, const juce::ValueTree& currentProfile, int index)
{
    // The value model is the VMs entry whose vmId equals the active-slot param's key. Example: a
    // range of 0 to 3 refuses index 4.
    const auto models = state.getParent().getChildWithName (IDs::VMs);
    const auto model = models.getChildWithProperty (IDs::vmId, currentProfile[IDs::key]);

    if (model.isValid() && model[IDs::type].toString() == IDs::range && model.getNumChildren() > 0)
    {
        const auto range = model.getChild (0);
        return index >= (int) range[IDs::min] && index <= (int) range[IDs::max];
    }

    // Without a range model, any Profiles child carrying that index counts as a slot.
    return state.getChildWithName (IDs::Profiles).getChildWithProperty (IDs::index, index).isValid();
}
} // namespace

void SoundIdManager::registerProfileHandlers()
{
    auto& handlers = soundIdController.getMessageHandlers();

    handlers.registerMessageHandler<ProfileMessage> (
        [this] (const ProfileMessage& request)
        {
            juce::Logger::writeToLog (
                withConnection ("SoundID ProfileMessage msg from connection: %d\n", request.connectionId));

            // The plain message is parsed as it stands; refusals have already been replied to.
            if (profileRequestCanBeOffered<ProfileMessage>())
                handleProfilePayload<ProfileMessage> (
                    Sonarworks::SoundIDProfileParser::createProfileFromJson (request.profileJson),
                    request.connectionId);
        });

    handlers.registerMessageHandler<EncryptedProfileMessage> (
        [this] (const EncryptedProfileMessage& request)
        {
            juce::Logger::writeToLog (
                withConnection ("SoundID EncryptedProfileMessage msg from connection: %d\n", request.connectionId));

            if (!profileRequestCanBeOffered<EncryptedProfileMessage>())
                return;

            // handled stays false when decryption fails, so onProfileHandled reports false for
            // that case too.
            auto handled = false;

            if (const auto text = decrypt (request.encryptedProfile))
                handled = handleProfilePayload<EncryptedProfileMessage> (
                    Sonarworks::SoundIDProfileParser::createProfileFromJson (*text), request.connectionId);
            else
                replyStatus<EncryptedProfileMessage> (Status::profileRejected);

            if (onProfileHandled)
                onProfileHandled (handled);
        });
}

template <typename T> void SoundIdManager::replyStatus (std::uint32_t status)
{
    T reply;
    reply.status = status;
    // The status reply goes to every link connection through replyToAll.
    replyToAll (reply);
}

template <typename T> bool SoundIdManager::profileRequestCanBeOffered()
{
    // The device is checked before the control client, so without a device the reply is noDevice
    // even when no client is present.
    if (!devicePresent())
    {
        juce::Logger::writeToLog ("Device NOT present");
        replyStatus<T> (Status::noDevice);
        return false;
    }

    if (!devicesTree.isValid() || !clientPresent())
    {
        juce::Logger::writeToLog ("Failed to find VEXA Control.app");
        replyStatus<T> (Status::noControlApplication);
        return false;
    }

    return true;
}

std::optional<juce::String> SoundIdManager::decrypt (const juce::MemoryBlock& bytes)
{
    // Without a key nothing is decrypted, and callers treat the result as a refusal.
    if (!profileKey.has_value())
    {
        juce::Logger::writeToLog ("Encrypted SoundID profile refused: no SoundID key is set (CORVANE_SOUNDID_KEY, "
                                  "CORVANE_SOUNDID_KEY_FILE or ~/.config/Corvane/soundid.key)");
        return std::nullopt;
    }

    return shared::ProfileDecryptor::decryptData (bytes, *profileKey);
}

// The connection id is unused: the reply goes to all, and the offer goes to every accepted
// main-link connection.
template <typename T> bool SoundIdManager::handleProfilePayload (std::unique_ptr<Sonarworks::Profile> profile, int)
{
    if (!SoundIdProfileImportHandler::isProfileValid (profile.get()))
    {
        replyStatus<T> (Status::profileRejected);
        return false;
    }

    makeCurrent (std::move (profile));
    // done means the profile was accepted for offering, and it is sent before the offer; whether
    // it is imported comes in a later reply from handleImportAnswer.
    replyStatus<T> (Status::done);

    juce::Logger::writeToLog ("SoundID Profile Message Received");
    juce::Logger::writeToLog ("Profile name: " + currentProfile->getName());
    juce::Logger::writeToLog ("Channel count: " + juce::String (currentProfile->getNumChannels()));
    offer (sourceOf<T>());
    return true;
}

void SoundIdManager::makeCurrent (std::unique_ptr<Sonarworks::Profile> profile)
{
    // The handler points to the profile: it goes first.
    importHandler.reset();
    currentProfile = std::move (profile);
    importHandler = std::make_unique<SoundIdProfileImportHandler> (getDeviceState(), commandManager,
                                                                   currentProfile.get(), importTimeoutMs);
    // Import failures reach the control clients as an import status message.
    importHandler->onFailed = [this] (const juce::String& reason) { sendImportStatus (reason); };
}

void SoundIdManager::offer (SoundIdOffers::Source source)
{
    auto* controller = mainController();

    // Without a main controller nothing is recorded or sent, so no connection owes this offer.
    if (controller == nullptr)
        return;

    controller->getMessageHandlers().registerMessageHandler<shared::messages::SoundIdImportProfileMessage> (
        [this] (const shared::messages::SoundIdImportProfileMessage& answer) { handleImportAnswer (answer); });

    juce::Array<int> receivers;

    // Only accepted connections of a started controller owe the offer.
    if (controller->isStarted())
        for (auto id : controller->getConnectionIds())
            if (controller->isAccepted (id))
                receivers.add (id);

    // The offer is recorded before the message goes out, so each receiver already owes it when it
    // can answer.
    offers.add (source, receivers);

    shared::messages::SoundIdImportProfileMessage message;
    // The offer goes out with accepted, mode and index at 0, and only the profile's name filled
    // in.
    message.accepted = 0;
    message.mode = 0;
    message.profileIndex = 0;
    message.profileName = currentProfile->getName();
    sendToClients (message);
}

void SoundIdManager::handleImportAnswer (const shared::messages::SoundIdImportProfileMessage& answer)
{
    const auto connection = answer.connectionId;
    juce::Logger::writeToLog (
        withConnection ("SoundID SoundIdImportProfileMessage msg from connection: %d\n", connection));

    // take consumes the oldest offer this connection owes, whatever the outcome below.
    switch (offers.take (connection))
    {
        case SoundIdOffers::Answered::nothingOwed:
            juce::Logger::writeToLog (
                withConnection ("SoundID import answer ignored: connection %d owes no answer", connection));
            return;

        case SoundIdOffers::Answered::replacedOffer:
            juce::Logger::writeToLog (withConnection (
                "SoundID import answer ignored: connection %d answered an offer that a newer profile replaced",
                connection));
            return;

        case SoundIdOffers::Answered::currentOffer:
            break;
    }

    // current is not null here, because currentOffer is returned only when the newest offer
    // exists.
    auto* current = offers.current();
    // Offers from device command 8 get no link reply; that path reports only through import status
    // messages.
    const auto fromLink = current->source != SoundIdOffers::Source::command;

    // A decline leaves importStarted unchanged, so another connection that owes the same offer can
    // still accept it.
    if (answer.accepted == 0)
    {
        if (fromLink)
        {
            replyToOfferSource (current->source, Status::declined);
            juce::Logger::writeToLog ("Sending SoundID Message - Profile not imported");
        }

        return;
    }

    // Only the first accepted answer that starts an import is acted on.
    if (current->importStarted)
    {
        juce::Logger::writeToLog ("SoundID import answer ignored: the import of this profile has already started");
        return;
    }

    const auto started = startImport (answer);
    // importStarted is set only on success, so a refused acceptance lets a later one from another
    // connection try.
    current->importStarted = started;

    if (!fromLink)
        return;

    replyToOfferSource (current->source, started ? Status::done : Status::profileRejected);
    juce::Logger::writeToLog (started ? "Sending SoundID Message - Profile imported OK"
                                      : "Sending SoundID Message - Profile not imported");
}

bool SoundIdManager::startImport (const shared::messages::SoundIdImportProfileMessage& answer)
{
    // Each mode returns whether the handler took the request; create mode passes the name on
    // unchecked.
    if (importHandler == nullptr)
        return false;

    if (answer.mode == createNewProfile)
    {
        importHandler->createNewProfileAndImport (answer.profileName);
        return true;
    }

    if (answer.mode != overwriteProfile)
    {
        juce::Logger::writeToLog ("SoundID import refused: unknown mode " + juce::String (answer.mode));
        return false;
    }

    auto state = importHandler->getDeviceState();
    auto profiles = state.getChildWithName (IDs::Profiles);
    const auto currentSlot = shared::ValueTreeHelpers::getParameter (profiles, IDs::currentProfileKey, true);

    if (!currentSlot.isValid())
    {
        juce::Logger::writeToLog ("SoundID import refused: the device has no active profile slot");
        return false;
    }

    // The index must name a slot of the device, either inside the value model's range or among the
    // Profiles' slots.
    if (!isSlotOfDevice (state, currentSlot, answer.profileIndex))
    {
        juce::Logger::writeToLog ("SoundID import refused: no profile slot " + juce::String (answer.profileIndex));
        return false;
    }

    importHandler->overwriteExistingProfileAndImport (answer.profileIndex, answer.profileName);
    return true;
}

void SoundIdManager::replyToOfferSource (SoundIdOffers::Source source, std::uint32_t status)
{
    // A command source matches neither branch, so nothing is sent for it.
    if (source == SoundIdOffers::Source::profileMessage)
        replyStatus<ProfileMessage> (status);
    else if (source == SoundIdOffers::Source::encryptedProfileMessage)
        replyStatus<EncryptedProfileMessage> (status);
}

void SoundIdManager::sendImportStatus (const juce::String& text)
{
    shared::messages::SoundIdImportStatusMessage status;
    status.text = text;
    sendToClients (status);
}

void SoundIdManager::handleImportCommand (const juce::var& value)
{
    // getBinaryData yields null when the value holds no binary block, and the size is then logged
    // as 0.
    const auto* bytes = value.getBinaryData();
    juce::Logger::writeToLog (withConnection ("Import SoundID Reference Profile - size: %d\n",
                                              bytes != nullptr ? (int) bytes->getSize() : 0));

    if (bytes == nullptr)
    {
        juce::Logger::writeToLog ("Import SoundID Profile refused: the command carries no file");
        sendImportStatus (invalidFileText);
        return;
    }

    if (!devicePresent())
    {
        juce::Logger::writeToLog ("Device NOT present");
        sendImportStatus (noDeviceText);
        return;
    }

    auto text = plainText (*bytes);
    juce::var json;

    // Bytes that are not UTF-8 text or do not parse as bounded JSON are taken as encrypted.
    // Example: encrypted bytes fail the UTF-8 check, give empty text and go to decrypt.
    if (text.isEmpty() || shared::parseBoundedJson (text, json).failed() || json.isVoid())
    {
        const auto decrypted = decrypt (*bytes);

        if (!decrypted.has_value())
        {
            sendImportStatus (invalidFileText);
            return;
        }

        text = *decrypted;
    }

    // text is now either the plain JSON or the decrypted bytes.
    auto profile = Sonarworks::SoundIDProfileParser::createProfileFromJson (text);

    if (!SoundIdProfileImportHandler::isProfileValid (profile.get()))
    {
        juce::Logger::writeToLog ("Invalid profile...");
        sendImportStatus (invalidFileText);
        return;
    }

    makeCurrent (std::move (profile));
    juce::Logger::writeToLog ("Profile name: " + currentProfile->getName());
    juce::Logger::writeToLog ("Channel count: " + juce::String (currentProfile->getNumChannels()));
    // The command gets no reply of its own; only the failures above send a status message.
    offer (SoundIdOffers::Source::command);
}
