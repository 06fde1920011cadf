// The flagship follows a renderer found on loopback: the service's own renderers (created by its
// application) discover a renderer stand-in, connect when a client chooses it, mirror its formats
// into the device and the tree, pass a client's format choice on and drop the formats when the
// renderer goes away.

#include "HostScenario.h"

#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"
#include "testing/renderer/LayoutServer.h"
#include "testing/renderer/LoopbackAnnouncement.h"
#include "testing/renderer/RendererHostAnnouncement.h"

#include <map>
#include <optional>
#include <unistd.h>

namespace corvane::test
{
namespace
{
namespace IDs = shared::IDs;

const juce::String flagshipAt{"1100000"};

/** The port every renderer serves on, where the service connects. */
constexpr int rendererPort = 4826;

juce::StringArray childNames (const juce::ValueTree& tree)
{
    juce::StringArray names;

    for (const auto& child : tree)
        names.add (child.getType().toString());

    return names;
}

/** The ids a receiver gives the device's value models: an explicit `vmId`, else the next automatic
    id, counting down from 0x7fffffff in child order; mapped to their child index. */
std::map<int, int> valueModelIndexes (const juce::ValueTree& models)
{
    std::map<int, int> indexes;
    int automatic = 0;

    for (int i = 0; i < models.getNumChildren(); ++i)
    {
        const auto vm = models.getChild (i);
        const auto id = vm.hasProperty (IDs::vmId) ? (int) vm[IDs::vmId] : (automatic++ ^ 0x7fffffff);
        indexes[id] = i;
    }

    return indexes;
}

class Renderer : public HostScenario
{
protected:
    void SetUp() override
    {
        HostScenario::SetUp();

        if (IsSkipped() || HasFatalFailure())
            return;

        flagship = plug ("flagship", "e", "114", flagshipAt);
        ASSERT_TRUE (connectClient (1));
    }

    juce::ValueTree renderers() const
    {
        return device (flagship).getChildWithName (IDs::State).getChildWithName (IDs::Renderers);
    }

    juce::ValueTree parameter (const juce::String& name) const
    {
        return renderers().getChildWithProperty (IDs::name, name);
    }

    /** The names of the mirrored lookup model with that id. */
    juce::StringArray entries (int id) const
    {
        juce::StringArray names;

        for (const auto& vm : device (flagship).getChildWithName (IDs::VMs))
            if (vm.hasProperty (IDs::vmId) && (int) vm[IDs::vmId] == id)
                for (const auto& key : vm)
                    names.add (key[IDs::name].toString());

        return names;
    }

    /** The host's description of its renderer with that name (void when it runs none). */
    juce::var hostRenderer (const juce::String& name) { return command ("renderers").entryNamed (name); }

    juce::String flagship;
};
} // namespace

TEST_F (Renderer, TheFlagshipPublishesTheRenderersInPlaceAndFollowsADiscoveredRenderer)
{
    // Model 10 sits between the mixer and the application sync, in State and in VMs.
    const auto state = device (flagship).getChildWithName (IDs::State);
    EXPECT_EQ (childNames (state), juce::StringArray ({"System", "Inputs", "RoomCorrection", "Routers", "Outputs",
                                                       "Mixer", "Renderers", "ApplicationSync", "Profiles"}));
    const auto indexes = valueModelIndexes (device (flagship).getChildWithName (IDs::VMs));
    int lastMixerModel = -1;
    auto mixer = state.getChildWithName ("Mixer");
    shared::ValueTreeHelpers::forAllChildren (mixer,
                                              [&] (juce::ValueTree& node)
                                              {
                                                  const auto key = (int) node[IDs::key];

                                                  if (node.hasType (IDs::param) && indexes.count (key) == 1)
                                                      lastMixerModel = juce::jmax (lastMixerModel, indexes.at (key));

                                                  return false;
                                              });

    const auto focus = ServiceClient::findParam (state.getChildWithName ("ApplicationSync"), "curFocusWindow");
    ASSERT_EQ (indexes.count ((int) focus[IDs::key]), 1u);
    ASSERT_EQ (indexes.count (2), 1u);
    EXPECT_GE (lastMixerModel, 0);
    EXPECT_LT (lastMixerModel, indexes.at (2));
    EXPECT_LT (indexes.at (2), indexes.at ((int) focus[IDs::key]));
    EXPECT_EQ (entries (2), juce::StringArray ("DOLBY ATMOS RENDERER", "NONE"));
    EXPECT_EQ (entries (3), juce::StringArray ("NONE", "MANUAL ADDRESS"));
    EXPECT_FALSE (parameter ("MonFrmt").isValid());

    // A renderer comes up on loopback and is discovered.
    LayoutServer server (LayoutServer::layout ({"[1] 5.1", "[2] 7.1.4"}, 1, true), rendererPort);
    ASSERT_EQ (server.port(), rendererPort) << "the renderer port is taken";
    LoopbackAnnouncement announcement (rendererPort, "Corvane Renderer Host Test " + std::to_string (::getpid()));
    ASSERT_TRUE (announcement.waitForOutcome());
    // A new target list arrives as changes of their own: the old "Trgt" goes, then the list, then the
    // new "Trgt". The choice is written once the new param is there, never into the gap.
    ASSERT_TRUE (waitFor ([&] { return entries (3).size() == 3 && parameter ("Trgt").isValid(); }))
        << entries (3).joinIntoString (", ");
    const auto discovered = entries (3)[1];
    EXPECT_TRUE (discovered.endsWith (".local")) << discovered;

    // Choosing it connects; the renderer's layout becomes the choice of formats and the device's.
    command ("journal-clear " + flagshipAt);
    parameter ("Trgt").setProperty (IDs::value, 1, nullptr);
    ASSERT_TRUE (server.waitForConnectedClients (1));
    ASSERT_TRUE (waitForValue ([&] { return parameter ("MonFrmt"); }, 1));
    EXPECT_EQ (entries (4), juce::StringArray ("5.1", "7.1.4"));
    EXPECT_TRUE (waitForRequests (flagshipAt, "get=0 unit=60 cs=12 ch=1 data=372e312e3400"));
    EXPECT_TRUE (waitForRequests (flagshipAt, "get=0 unit=60 cs=11 data=01000000"));
    EXPECT_EQ ((int) parameter ("Trgt")[IDs::value], 1);

    // The client's choice of format reaches the renderer as a write.
    parameter ("MonFrmt").setProperty (IDs::value, 0, nullptr);
    const auto writes = server.waitForWrites (1);
    ASSERT_EQ (writes.size(), 1u);
    EXPECT_EQ (writes[0].activeLayout, 0);

    // The renderer goes away: no format choice is left.
    server.stop();
    EXPECT_TRUE (waitFor ([&] { return !parameter ("MonFrmt").isValid(); }));
}

TEST_F (Renderer, RenderersBesideTheHostAreFoundByTheirOwnHostNamesAndReachedAtTheirOwnAddresses)
{
    // Two renderers on two loopback addresses, announced as two computers: each is listed by its
    // host name, and choosing one connects to its address alone.
    ASSERT_TRUE (command ("renderer-start studio-a 127.0.0.2").ok);
    ASSERT_TRUE (waitFor ([&] { return entries (3).contains ("studio-a.local") && parameter ("Trgt").isValid(); }))
        << entries (3).joinIntoString (", ") << "\n"
        << juce::JSON::toString (hostRenderer ("studio-a"), true);
    EXPECT_EQ (entries (3), juce::StringArray ({"NONE", "studio-a.local", "MANUAL ADDRESS"}));
    // The host hears that its announcement stands from the daemon, on a thread of its own, at about
    // the time the service's browse does: not necessarily before the service has listed it.
    EXPECT_TRUE (waitFor ([&] { return hostRenderer ("studio-a")["announcement"].toString() == "announced"; }))
        << juce::JSON::toString (hostRenderer ("studio-a"), true);
    EXPECT_EQ ((int) hostRenderer ("studio-a")["hellos"], 0) << "discovery's probes say nothing";

    ASSERT_TRUE (command ("renderer-start studio-b 127.0.0.3 {\"layouts\": [\"[1] 5.1.4\", \"[2] 9.1.6\"], "
                          "\"active\": 1}")
                     .ok);
    ASSERT_TRUE (waitFor ([&] { return entries (3).contains ("studio-b.local") && parameter ("Trgt").isValid(); }))
        << entries (3).joinIntoString (", ");
    EXPECT_EQ (entries (3).size(), 4);

    parameter ("Trgt").setProperty (IDs::value, entries (3).indexOf ("studio-b.local"), nullptr);
    ASSERT_TRUE (waitFor ([&] { return (bool) hostRenderer ("studio-b")["subscribed"]; }));
    ASSERT_TRUE (waitForValue ([&] { return parameter ("MonFrmt"); }, 1));
    EXPECT_EQ (entries (4), juce::StringArray ("5.1.4", "9.1.6"));
    EXPECT_EQ ((int) hostRenderer ("studio-a")["hellos"], 0) << "the other renderer was not connected to";

    // The manual address of the other one: the service leaves the first and connects there.
    const auto manual = entries (3).indexOf ("MANUAL ADDRESS");
    parameter ("Trgt").setProperty (IDs::value, manual, nullptr);
    ASSERT_TRUE (waitFor ([&] { return parameter ("CustTrgt").isValid(); }));
    EXPECT_TRUE (waitFor ([&] { return !(bool) hostRenderer ("studio-b")["subscribed"]; }));
    // Leaving studio-b drops its formats in a step of its own, after the address param came: the
    // address is written once the mirror holds that step too, or its path would name a child that
    // the service no longer holds there.
    ASSERT_TRUE (client->passMarkerThroughService());
    parameter ("CustTrgt").setProperty (IDs::value, "127.0.0.2", nullptr);
    ASSERT_TRUE (waitFor ([&] { return (bool) hostRenderer ("studio-a")["subscribed"]; }));
    ASSERT_TRUE (waitForValue ([&] { return parameter ("MonFrmt"); }, 1));
    EXPECT_EQ (entries (4), juce::StringArray ("5.1", "7.1.4"));

    // The renderer connected to stops: its connection ends and no format choice is left.
    ASSERT_TRUE (command ("renderer-stop studio-a").ok);
    EXPECT_TRUE (waitFor ([&] { return !parameter ("MonFrmt").isValid(); }));
    EXPECT_FALSE (hostRenderer ("studio-a").isObject());
    EXPECT_TRUE (hostRenderer ("studio-b").isObject());

    // Its withdrawn announcement takes it off the target list; the other one stays.
    EXPECT_TRUE (waitFor ([&] { return !entries (3).contains ("studio-a.local"); }))
        << entries (3).joinIntoString (", ");
    EXPECT_TRUE (entries (3).contains ("studio-b.local")) << entries (3).joinIntoString (", ");
}

TEST_F (Renderer, TheChosenRendererStaysListedAndChosenWhileAnyOfItsNamesIsAnnounced)
{
    // A renderer announced under a second name as well, on its own host: withdrawing that name
    // leaves the renderer listed, chosen and connected.
    ASSERT_TRUE (command ("renderer-start studio-c 127.0.0.4").ok);
    std::optional<RendererHostAnnouncement> secondName;
    secondName.emplace ("studio-c", "127.0.0.4", rendererPort,
                        RendererHostAnnouncement::Records{false, {"studio-c-second-" + std::to_string (::getpid())}});
    ASSERT_TRUE (waitFor ([&] { return secondName->state() != RendererHostAnnouncement::State::announcing; }));
    ASSERT_EQ (secondName->state(), RendererHostAnnouncement::State::announced) << secondName->failure();
    ASSERT_TRUE (waitFor ([&] { return entries (3).contains ("studio-c.local") && parameter ("Trgt").isValid(); }))
        << entries (3).joinIntoString (", ");

    const auto chosen = entries (3).indexOf ("studio-c.local");
    parameter ("Trgt").setProperty (IDs::value, chosen, nullptr);
    ASSERT_TRUE (waitFor ([&] { return (bool) hostRenderer ("studio-c")["subscribed"]; }));

    // Another renderer, withdrawn after the second name: once it leaves the list, the second
    // name's withdrawal has been handled too.
    ASSERT_TRUE (command ("renderer-start studio-d 127.0.0.5").ok);
    ASSERT_TRUE (waitFor ([&] { return entries (3).contains ("studio-d.local") && parameter ("Trgt").isValid(); }))
        << entries (3).joinIntoString (", ");
    secondName.reset();
    ASSERT_TRUE (command ("renderer-stop studio-d").ok);
    ASSERT_TRUE (waitFor ([&] { return !entries (3).contains ("studio-d.local") && parameter ("Trgt").isValid(); }))
        << entries (3).joinIntoString (", ");
    // The new "Trgt" comes with the value 0 and the chosen entry follows it as a change of its
    // own: the service has sent that once a marker has come back through it.
    ASSERT_TRUE (client->passMarkerThroughService());

    EXPECT_TRUE (entries (3).contains ("studio-c.local")) << entries (3).joinIntoString (", ");
    EXPECT_EQ (entries (3)[(int) parameter ("Trgt")[IDs::value]], "studio-c.local");
    EXPECT_TRUE ((bool) hostRenderer ("studio-c")["subscribed"]);
}
} // namespace corvane::test
