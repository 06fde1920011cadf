/*
 * Test harness for the SoundID service. The constructor wires the SoundID manager to the publisher
 * and starts its link on loopback. `start` plugs simulated devices, then creates the device
 * manager and waits until every device is published, and optionally connects a control client. The
 * remaining helpers drive raw link clients, answer import offers, read the published device trees,
 * simulate device "done" reports, and encrypt profile text. Teardown runs in a fixed order:
 * network and clients stop before the objects that listen to them are destroyed.
 */
#include "SoundIdTestService.h"
#include "ServiceTestHelpers.h"

#include "messages/SoundIdImportProfileMessage.h"
#include "testing/uac/SimulatedUacProfiles.h"
#include "testing/vendor/SimulatedCompactControls.h"
#include "testing/vendor/SimulatedCompactPopulation.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

namespace corvane::test
{
// Each rate at index i gets profile id i+1, and its channel_config entry repeats the same channel
// list under that id. For example, rates {44100, 48000} produce configs with ids 1 and 2 and two
// identical channel lists with profile_id 1 and 2.
juce::String ProfileDocument::toJson() const
{
    juce::String configs, channelConfigs;

    for (size_t i = 0; i < rates.size(); ++i)
    {
        const auto id = juce::String ((int) i + 1);
        configs << (i > 0 ? ", " : "") << "{\"id\": " << id << ", \"sample_rate\": " << rates[i] << "}";

        // The list is rebuilt for each rate, so the isEmpty check puts a separator before every
        // channel except the first.
        juce::String list;

        for (const auto& c : channels)
            list << (list.isEmpty() ? "" : ", ") << "{\"type\": \"" << c.type
                 << "\", \"balance_gain\": " << juce::String (c.balanceGain)
                 << ", \"delay\": " << juce::String (c.delay) << ", \"coefs\": " << c.coefs
                 << ", \"peqFilters\": " << c.peqFilters << "}";

        channelConfigs << (i > 0 ? ", " : "") << "{\"profile_id\": " << id << ", \"channels\": [" << list << "]}";
    }

    return "{\"name\": \"" + name + "\", \"profile_configs\": [" + configs + "], \"channel_config\": [" +
           channelConfigs + "]}";
}

// The publisher is created first so that setDeviceServer receives a live pointer. Each outcome the
// manager reports through its callback is appended to `handled` in order.
SoundIdService::SoundIdService()
{
    publisher = std::make_unique<NetworkDeviceServer> (pair.getServer());
    soundId = std::make_unique<SoundIdManager> (link, [this] (bool ok) { handled.push_back (ok); });
    soundId->setProfileKey (testKey);
    soundId->setDeviceServer (publisher.get(), &commands);
    EXPECT_TRUE (link.start ("127.0.0.1"));
}

// The client is released and both ends of the pair are stopped before the SoundID manager goes.
// This keeps a message in flight from reaching a destroyed manager.
SoundIdService::~SoundIdService()
{
    client.reset();
    pair.getClient().stop();
    pair.getServer().stop();
    soundId.reset();
    // The publisher listens to the device manager, so it goes first, as in the service.
    publisher.reset();
    manager.reset();
}

// `devices` is a mask of Devices bits, and `added` counts how many of them were plugged. The tree
// must grow by exactly that many before plug returns.
void SoundIdService::plug (int devices)
{
    const auto before = publisher->getDevicesTree().getNumChildren();
    int added = 0;

    if ((devices & flagship) != 0)
    {
        flagshipDevice = SimulatedUacDevice::plugInto (usbDevices, SimulatedUacProfiles::flagship());
        profileUnits =
            std::make_shared<SimulatedProfileUnits> (*flagshipDevice, SimulatedUacProfiles::flagshipProfileManagerUnit,
                                                     SimulatedUacProfiles::flagshipProfileSlotUnit);
        flagshipDevice->setCustomHandler ([units = profileUnits] (UacLib::UsbRequest& r) { return units->handle (r); });

        // Thirty-two slots are set. The first three are named "ROOM 0" to "ROOM 2" and get 1 in
        // the fifth argument; the rest are unnamed with 0.
        for (int slot = 0; slot < 32; ++slot)
            profileUnits->setSlot (slot, slot < 3 ? "ROOM " + juce::String (slot) : juce::String(), slot, 0,
                                   slot < 3 ? 1 : 0, 0);

        flagshipDevice->setCurInt (SimulatedUacProfiles::flagshipProfileManagerUnit, 6, 0, 1);
        ++added;
    }

    if ((devices & dax) != 0)
    {
        auto description = SimulatedUacProfiles::dax (daxPid);
        description.locationId = 0x02200000;
        SimulatedUacDevice::plugInto (usbDevices, description);
        ++added;
    }

    if ((devices & compact) != 0)
    {
        compactDevice = std::make_shared<SimulatedCompactDevice> (0x6B3E, compactPid, 0x0100);
        SimulatedCompactPopulation::populate (*compactDevice);
        SimulatedCompactControls::addDefaults (*compactDevice);
        bus->plug (compactDevice, 2, 5);
        ++added;
    }

    // Before start the manager is still null, so plug only plugs and start itself waits for
    // publication.
    if (manager != nullptr)
    {
        ASSERT_TRUE (pumpUntil ([&] { return publisher->getDevicesTree().getNumChildren() == before + added; }))
            << log.all();
    }
}

void SoundIdService::start (int devices, bool withClient)
{
    plug (devices);

    manager = std::make_unique<UsbDeviceManager> (pair.getServer(), &commands,
                                                  simulatedDeviceOptions (usbDevices, bus));
    publisher->addDeviceManager (manager.get());
    manager->init();

    int expected = 0;

    // The expected count is one per set bit. For example, flagship | dax (5) expects 2 published
    // devices.
    for (auto bit : {flagship, compact, dax})
        expected += (devices & bit) != 0 ? 1 : 0;

    ASSERT_TRUE (pumpUntil ([&] { return publisher->getDevicesTree().getNumChildren() == expected; })) << log.all();

    // Without a client, `client` stays null and clientPresent is not awaited.
    if (!withClient)
        return;

    client = std::make_unique<shared::NetworkDeviceClient> (pair.getClient(), nullptr, &clientRelays);
    pair.start();
    ASSERT_TRUE (pair.waitUntilConnected());
    ASSERT_TRUE (pumpUntil ([this] { return soundId->clientPresent(); }));
}

std::unique_ptr<soundid::RawSoundIdClient> SoundIdService::connectLink()
{
    // The id count is taken before connecting, so the wait succeeds only when this new connection
    // has been accepted.
    const auto before = soundId->getConnectionIds().size();
    auto raw = std::make_unique<soundid::RawSoundIdClient> (link.getBoundPort());
    EXPECT_TRUE (pumpUntil ([&] { return soundId->getConnectionIds().size() == before + 1; }));
    return raw;
}

std::optional<soundid::Bytes> SoundIdService::nextReply (soundid::RawSoundIdClient& raw)
{
    std::optional<soundid::Bytes> frame;

    // The assignment inside the predicate keeps the frame that ended the wait. On timeout, nullopt
    // is returned.
    if (!pumpUntil ([&] { return (frame = raw.nextFrame()).has_value(); }))
        return std::nullopt;

    return soundid::payloadOf (*frame);
}

bool SoundIdService::waitForRelays (int count)
{
    // Using >= lets the wait succeed even if more relays than asked for have already arrived.
    return pumpUntil ([&] { return clientRelays.relays.size() >= count; });
}

void SoundIdService::answer (corvane::network::NetworkController& from, int accepted, int mode,
                             const juce::String& name, int index)
{
    shared::messages::SoundIdImportProfileMessage message;
    message.accepted = accepted;
    message.mode = mode;
    message.profileName = name;
    message.profileIndex = index;
    // The answer is addressed to the server node's connection. If the node is missing, ASSERT_NE
    // returns from this function without sending.
    auto* server = from.getNodeManager().getNode (pair.getServerId());
    ASSERT_NE (server, nullptr);
    from.sendMessage (message, corvane::network::NetworkController::ToConnection, server->getConnectionId());
}

juce::ValueTree SoundIdService::device (int productId) const
{
    // Children are matched by their pid property. The first match is returned, and a default
    // (invalid) tree when none matches.
    for (const auto& d : publisher->getDevicesTree())
        if ((int) d[shared::IDs::pid] == productId)
            return d;

    return {};
}

void SoundIdService::reportFlagshipDone()
{
    flagshipDevice->simulateFrontPanelChange (SimulatedUacProfiles::flagshipProfileManagerUnit, 14, 0, {1, 0, 0, 0});
}

void SoundIdService::reportCompactDone()
{
    // The static toggle is shared by every instance and flips on each call, so successive calls
    // write word(2), word(1), word(2)… and each one differs from the last.
    static uint8_t toggle = 0;
    toggle ^= 1;
    compactDevice->changeOnDevice (7, 0, 4, SimulatedCompactPopulation::word (toggle + 1));
}

std::vector<int> SoundIdService::flagshipOperations() const
{
    std::vector<int> selectors;

    // Only non-GET requests with bRequest 1 on the manager unit count, and they are returned in
    // journal order.
    for (const auto& r :
         flagshipDevice->getJournal (SimulatedUacRequestMatch::unit (SimulatedUacProfiles::flagshipProfileManagerUnit)))
        if (!r.isGet() && r.bRequest == 1)
            selectors.push_back (r.controlSelector());

    return selectors;
}

juce::MemoryBlock SoundIdService::encrypt (const juce::String& text, const std::vector<unsigned char>& key)
{
    // A fresh random IV is used for each call and sent as the first 16 bytes of the result.
    unsigned char iv[16];
    RAND_bytes (iv, sizeof (iv));

    const auto* plain = reinterpret_cast<const unsigned char*> (text.toRawUTF8());
    const auto plainSize = (int) text.getNumBytesAsUTF8();
    // The 32 spare bytes cover the CBC padding block. For example, a 20-byte text encrypts to 32
    // bytes, so the result is 48 bytes with the IV.
    std::vector<unsigned char> cipher ((size_t) plainSize + 32);
    int written = 0, last = 0;

    auto* context = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex (context, EVP_aes_256_cbc(), nullptr, key.data(), iv);
    EVP_EncryptUpdate (context, cipher.data(), &written, plain, plainSize);
    EVP_EncryptFinal_ex (context, cipher.data() + written, &last);
    EVP_CIPHER_CTX_free (context);

    juce::MemoryBlock block (iv, sizeof (iv));
    block.append (cipher.data(), (size_t) (written + last));
    return block;
}
} // namespace corvane::test
