// The SoundID profile import, driven against the simulated flagship and compact device through
// their real models: the order of the device operations, what each param receives, and the
// failures (a device that does not answer, one that is unplugged, sections it could not use).

#include "SoundIdTestService.h"

#include "SoundId/SoundIDProfileParser.h"
#include "SoundIdManager/SoundIdSections.h"
#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"
#include "parameters/PropertyListener.h"
#include "polling/PollingTimer.h"
#include "testing/uac/PollingClockPump.h"
#include "testing/uac/SimulatedUacProfiles.h"

using namespace corvane::test;
namespace IDs = shared::IDs;
using Handler = SoundIdProfileImportHandler;

namespace
{
constexpr int newOperation = 7, saveOperation = 8;

juce::ValueTree param (juce::ValueTree node, const juce::String& name)
{
    return shared::ValueTreeHelpers::getParameter (node, name, true);
}

juce::var valueOf (juce::ValueTree node, const juce::String& name)
{
    return param (node, name)[IDs::value];
}

/** n sections whose mean gains rise with their position: gain stages b0 = 10^(k/20). */
juce::String risingSections (int count, double startDb = -10.0)
{
    juce::StringArray sections;

    for (int k = 0; k < count; ++k)
        sections.add ("[" + juce::String (std::pow (10.0, (startDb + k) / 20.0), 12) + ", 0, 0, 1, 0, 0]");

    return "[" + sections.joinIntoString (", ") + "]";
}

juce::String sectionText (const shared::Filter::BiquadCoefficients& stage)
{
    juce::Array<juce::var> numbers;

    for (auto n : stage)
        numbers.add (n);

    return juce::JSON::toString (juce::var (numbers), true, 15);
}
} // namespace

class SoundIdImport : public TemporaryHomeTest
{
protected:
    /** Starts the devices and builds a handler for the target's State with the document. */
    void prepare (int devices, const ProfileDocument& document, int productId = SoundIdService::flagshipPid)
    {
        service->start (devices, false);
        profile = Sonarworks::SoundIDProfileParser::createProfileFromJson (document.toJson());
        ASSERT_TRUE (Handler::isProfileValid (profile.get())) << service->log.all();
        state = service->state (productId);
        ASSERT_TRUE (state.isValid());
        handler = std::make_unique<Handler> (state, &service->commands, profile.get(), timeoutMs);
        handler->onFailed = [this] (const juce::String& reason) { failures.add (reason); };
    }

    juce::ValueTree output (int index) const
    {
        return state.getChildWithName (IDs::Outputs).getChildWithProperty (IDs::index, index);
    }

    juce::ValueTree band (int channel, int index) const
    {
        return state.getChildWithName (IDs::RoomCorrection)
            .getChildWithProperty (IDs::index, channel)
            .getChildWithProperty (IDs::index, index);
    }

    juce::String coef (int channel, int bandIndex, const juce::String& name) const
    {
        return valueOf (band (channel, bandIndex), name).toString();
    }

    bool waitForState (Handler::ImportState wanted)
    {
        return pumpUntil ([&] { return handler->getImportState() == wanted; });
    }

    int timeoutMs = 10000;
    std::unique_ptr<SoundIdService> service = std::make_unique<SoundIdService>();
    std::unique_ptr<Sonarworks::Profile> profile;
    juce::ValueTree state;
    std::unique_ptr<Handler> handler;
    juce::StringArray failures;
};

TEST_F (SoundIdImport, CreateRunsNewDataSaveInOrderOnTheFlagship)
{
    ProfileDocument document;
    document.channels.push_back ({"L", -2.5, 1.25, risingSections (3)});
    prepare (SoundIdService::flagship, document);
    service->flagshipDevice->clearJournal();

    handler->createNewProfileAndImport ("MY ROOM");
    EXPECT_EQ (service->flagshipOperations(), std::vector<int> ({newOperation}));

    // The device's report of the new profile lets the data in; the save waits for the next one.
    ASSERT_TRUE (waitForState (Handler::SAVE_CURRENT_PROFILE)) << service->log.all();
    EXPECT_TRUE (service->log.contains ("New Profile named: MY ROOM"));
    EXPECT_EQ ((double) valueOf (output (1), IDs::trim), -2.5);
    EXPECT_EQ ((double) valueOf (output (1), IDs::delay), 1.25);
    EXPECT_TRUE ((bool) valueOf (output (1), IDs::delayEnabled));
    EXPECT_EQ ((int) valueOf (state.getChildWithName (IDs::RoomCorrection).getChildWithProperty (IDs::index, 1),
                              IDs::coefficientMode),
               1);
    EXPECT_EQ (service->flagshipOperations(), std::vector<int> ({newOperation}));

    service->reportFlagshipDone();
    ASSERT_TRUE (waitForState (Handler::IDLE));
    EXPECT_EQ (service->flagshipOperations(), std::vector<int> ({newOperation, saveOperation}));
    EXPECT_TRUE (failures.isEmpty());
}

TEST_F (SoundIdImport, OverwriteSelectsRenamesAndCompletesAlsoForTheActiveSlotUnchanged)
{
    ProfileDocument document;
    document.channels.push_back ({"R", 1.0, 0.0, risingSections (2)});

    // The device reports the end of each operation it was sent: a switch and a rename each.
    struct Case
    {
        const char* name;
        int slot;
        juce::String slotName;
        int deviceReports;
    };

    for (const auto& c : {Case{"another slot", 2, "NEW NAME", 2}, Case{"the active slot renamed", 1, "OTHER", 1},
                          Case{"the active slot under its own name", 1, "ROOM 1", 0}})
    {
        SCOPED_TRACE (c.name);
        service.reset();
        service = std::make_unique<SoundIdService>();
        prepare (SoundIdService::flagship, document);
        auto profiles = state.getChildWithName (IDs::Profiles);
        ASSERT_EQ ((int) valueOf (profiles, IDs::currentProfileKey), 1);

        handler->overwriteExistingProfileAndImport (c.slot, c.slotName);
        EXPECT_EQ ((int) valueOf (profiles, IDs::currentProfileKey), c.slot);
        EXPECT_EQ (valueOf (profiles.getChildWithProperty (IDs::index, c.slot), IDs::ProfileName).toString(),
                   c.slotName);

        // The first report lets the data in; the save waits for the next one, which comes from
        // the device when it had two operations to report, and from here otherwise.
        if (c.deviceReports > 0)
        {
            EXPECT_EQ (handler->getImportState(), Handler::IMPORT_DATA);
        }

        if (c.deviceReports < 2)
        {
            ASSERT_TRUE (waitForState (Handler::SAVE_CURRENT_PROFILE)) << service->log.all();
            service->reportFlagshipDone();
        }

        ASSERT_TRUE (waitForState (Handler::IDLE)) << service->log.all();
        EXPECT_EQ ((double) valueOf (output (2), IDs::trim), 1.0);
        EXPECT_EQ (service->flagshipOperations().back(), saveOperation);
        EXPECT_TRUE (failures.isEmpty());
    }
}

TEST_F (SoundIdImport, SectionsAndFiltersReachTheBands)
{
    ProfileDocument document;
    // L: 24 sections (bands get the 20 lowest); R: 5 sections (the rest identity); C: parametric
    // filters; LS: trim -128 (absent); no channel for LRS (output 7).
    document.channels.push_back ({"L", 0.0, 0.0, risingSections (24)});
    document.channels.push_back ({"R", 0.0, 0.0, risingSections (5)});
    document.channels.push_back ({"C", -1.0, 0.0, "[]",
                                  R"([{"frequency": 1000, "gain": 3.0, "qFactor": 1.0},
                                      {"frequency": 200, "gain": -6.0, "qFactor": 2.0}])"});
    document.channels.push_back ({"LS", -128.0, 2.0, risingSections (1)});
    prepare (SoundIdService::flagship, document);

    const auto untouchedBand = band (3, 5).createCopy();
    param (output (5), IDs::trim).setProperty (IDs::value, 4.0, nullptr);
    param (output (7), IDs::trim).setProperty (IDs::value, 3.0, nullptr);
    const auto headphone = output (17).createCopy();
    const auto master = output (0).createCopy();

    handler->updateActiveProfileWithImportedData();

    for (const auto& name : {IDs::coef44_1, IDs::coef48, IDs::coef88_2, IDs::coef96})
    {
        SCOPED_TRACE (name);

        for (int i = 0; i < 20; ++i)
        {
            EXPECT_EQ (coef (1, i, name), sectionText (*SoundIdSections::usableSection (
                                              profile->getCoefficientsForType (1, 44100)[(size_t) i])));
            EXPECT_EQ (coef (2, i, name), i < 5 ? sectionText (*SoundIdSections::usableSection (
                                                      profile->getCoefficientsForType (2, 44100)[(size_t) i]))
                                                : sectionText (SoundIdSections::identity()));
            EXPECT_EQ (coef (7, i, name), sectionText (SoundIdSections::identity()));
        }
    }

    // Filters in ascending mean gain: the cut first; bands beyond keep their values.
    EXPECT_EQ ((int) valueOf (band (3, 0), "T"), 8);
    EXPECT_EQ ((double) valueOf (band (3, 0), "F"), 200.0);
    EXPECT_EQ ((double) valueOf (band (3, 1), "F"), 1000.0);
    EXPECT_TRUE (band (3, 5).isEquivalentTo (untouchedBand));

    EXPECT_EQ ((double) valueOf (output (5), IDs::trim), 4.0); // -128: absent
    EXPECT_EQ ((double) valueOf (output (7), IDs::trim), 3.0); // no channel: trim untouched
    EXPECT_EQ ((double) valueOf (output (7), IDs::delay), 0.0);
    EXPECT_TRUE ((bool) valueOf (output (7), IDs::delayEnabled));
    EXPECT_TRUE (output (17).isEquivalentTo (headphone));
    EXPECT_TRUE (output (0).isEquivalentTo (master));

    for (int channel = 1; channel <= 16; ++channel)
        EXPECT_EQ (
            (int) valueOf (state.getChildWithName (IDs::RoomCorrection).getChildWithProperty (IDs::index, channel),
                           IDs::coefficientMode),
            1)
            << channel;
}

TEST_F (SoundIdImport, OutOfRangeValuesAndUnusableSectionsAreMadeSafe)
{
    ProfileDocument document;
    document.channels.push_back (
        {"L", -20.0, -1.0, "[[1, 0, 0, 1, 0, 0, 7], [1, 0, 0, 1, 2.0, 0.5], [1, 0, 0, 1, 0, 1.0], [0.5, 0, 0, 0, 0]]"});
    prepare (SoundIdService::flagship, document);

    handler->updateActiveProfileWithImportedData();

    // The output model's value models constrain what reaches the device and the tree.
    EXPECT_EQ ((double) valueOf (output (1), IDs::trim), -12.0);
    EXPECT_EQ ((double) valueOf (output (1), IDs::delay), 0.0);

    // Bad length, |a1| >= 1 + a2, |a2| >= 1: identity, with a line naming channel, rate and band.
    int identities = 0;

    for (int i = 0; i < 20; ++i)
        identities += coef (1, i, IDs::coef48) == sectionText (SoundIdSections::identity()) ? 1 : 0;

    EXPECT_EQ (identities, 19);
    EXPECT_TRUE (service->log.contains ("48000 Hz, band 0 gets the identity section") ||
                 service->log.contains ("48000 Hz, band 1 gets the identity section"))
        << service->log.all();

    // The one usable section, the quietest, comes first.
    EXPECT_EQ (coef (1, 0, IDs::coef96), sectionText ({0.5, 0, 0, 0, 0}));
}

TEST_F (SoundIdImport, CoefficientTextsPassTheValueModelsUnchanged)
{
    ProfileDocument document;
    document.channels.push_back (
        {"L", 0.0, 0.0, "[[0.987654321098765, -1.876543210987654, 0.912345678901234, 1, -1.87654321, 0.9000000001]]"});
    prepare (SoundIdService::flagship, document);

    juce::StringArray written;
    auto listener = std::make_unique<shared::PropertyListener> (
        band (1, 0), IDs::value, [&] (const juce::var& v) { written.add (v.toString()); }, false);
    handler->updateActiveProfileWithImportedData();

    const auto expected =
        sectionText (*SoundIdSections::usableSection (profile->getCoefficientsForType (1, 44100).front()));
    EXPECT_EQ (coef (1, 0, IDs::coef44_1), expected);
    EXPECT_TRUE (written.contains (expected));
}

TEST_F (SoundIdImport, TheCompactDeviceGetsOnlyTheNinetySixKilohertzSections)
{
    ProfileDocument document;
    document.channels.push_back ({"L", -1.0, 0.0, risingSections (2)});
    document.channels.push_back ({"SUB", -2.0, 0.0, risingSections (3)});
    prepare (SoundIdService::compact, document, SoundIdService::compactPid);
    service->compactDevice->clearJournal();

    handler->createNewProfileAndImport ("MINI ROOM");
    ASSERT_TRUE (waitForState (Handler::SAVE_CURRENT_PROFILE)) << service->log.all();

    auto subChannel =
        state.getChildWithName (IDs::RoomCorrection).getChildWithProperty (IDs::index, output (3)[IDs::index]);
    ASSERT_TRUE (subChannel.isValid());

    for (const auto& b : subChannel)
        if (b.hasType (IDs::Band))
        {
            EXPECT_FALSE (param (b, IDs::coef48).isValid());
            EXPECT_TRUE (param (b, IDs::coef96).isValid());
        }

    EXPECT_EQ (coef ((int) output (3)[IDs::index], 0, IDs::coef96),
               sectionText (*SoundIdSections::usableSection (profile->getCoefficientsForType (4, 96000)[0])));
    EXPECT_EQ ((double) valueOf (output (3), IDs::trim), -2.0);

    service->reportCompactDone();
    ASSERT_TRUE (waitForState (Handler::IDLE)) << service->log.all();
    EXPECT_TRUE (service->log.contains ("Save Current Profile"));
}

TEST_F (SoundIdImport, AWaitWithoutAnswerOrAnUnpluggedDeviceEndsTheImport)
{
    // The time-out must outlast the device's own report of the new profile on a busy machine
    // (it arrives through the 5 ms poll); only the report of the save never comes.
    timeoutMs = 3000;
    ProfileDocument document;
    document.channels.push_back ({"L", -1.0, 0.0, risingSections (2)});
    prepare (SoundIdService::flagship, document);

    // The new profile is reported, the data written; no report follows. The log says the save
    // step was reached, which a look at the state could miss between two pumps.
    handler->createNewProfileAndImport ("NO ANSWER");
    ASSERT_TRUE (waitForState (Handler::IDLE));
    EXPECT_TRUE (service->log.contains ("Next action: SAVE_CURRENT_PROFILE")) << service->log.all();
    EXPECT_EQ (failures, juce::StringArray ({"Profile import failed: the device did not answer."}));
    EXPECT_TRUE (service->log.contains ("did not answer after writing the data"));
    EXPECT_EQ (service->flagshipOperations().back(), newOperation); // never saved

    // A later report does nothing.
    service->reportFlagshipDone();
    ASSERT_TRUE (pumpPastPollingPeriod (2 * UacLib::PollingTimer::intervalMs));
    EXPECT_EQ (service->flagshipOperations().back(), newOperation);

    // Unplugged while waiting: the import ends at once.
    timeoutMs = 60000;
    handler = std::make_unique<Handler> (state, &service->commands, profile.get(), timeoutMs);
    handler->onFailed = [this] (const juce::String& reason) { failures.add (reason); };
    handler->overwriteExistingProfileAndImport (2, "GONE");
    EXPECT_EQ (handler->getImportState(), Handler::IMPORT_DATA);
    handler->deviceRemoved();
    EXPECT_EQ (handler->getImportState(), Handler::IDLE);
    EXPECT_EQ (failures.size(), 2);
}

TEST_F (SoundIdImport, ProfilesMissingARateOrChannelsAreRefused)
{
    struct Case
    {
        std::vector<int> rates;
        juce::String expectedLine;
    };

    for (const auto& c : {Case{{44100, 88200, 96000}, "Required configuration for sample rate is missing: 48000"},
                          Case{{88200, 96000}, "Required configuration for sample rate is missing: 44100"}})
    {
        ProfileDocument document;
        document.rates = c.rates;
        document.channels.push_back ({"L"});
        LogCapture log;
        const auto parsed = Sonarworks::SoundIDProfileParser::createProfileFromJson (document.toJson());
        EXPECT_FALSE (Handler::isProfileValid (parsed.get()));
        EXPECT_TRUE (log.contains (c.expectedLine)) << log.all();
    }

    LogCapture log;
    EXPECT_FALSE (Handler::isProfileValid (Sonarworks::SoundIDProfileParser::createProfileFromJson ("{}").get()));
    EXPECT_TRUE (log.contains ("No channels configurations present."));
    EXPECT_FALSE (Handler::isProfileValid (Sonarworks::SoundIDProfileParser::createProfileFromJson ("nope").get()));
    EXPECT_TRUE (log.contains ("Profile parsing error"));
}
