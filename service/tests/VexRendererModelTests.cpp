/*
 * Tests VexRendererModel on the simulated flagship, checking the "Renderers" node and its choice
 * parameters and value models, and the class requests the model sends to the system extension
 * unit. VexRendererModelTest drives a ThreadedTestRenderer whose targets, formats and active
 * format arrive from other threads. It pumps the message thread, then compares the journaled
 * requests, written as describe() names them, with sequences built from resetSequence(). A
 * ThreadCheck listener counts every tree change made off the message thread, and the destructor
 * requires that count to be zero. Table cases rebuild the fixture by resetting the model, then the
 * tree, value models and renderer, before build(). VexRendererModelLinkTest instead links a real
 * DolbyRenderer to a LayoutServer on loopback, so layout names travel from the socket through the
 * model to the device's name channels.
 */
#include "FlagshipTestDevice.h"
#include "ThreadedTestRenderer.h"

#include "Device/USB/Vex/VexRendererModel.h"
#include "Renderer/DolbyRenderer.h"
#include "Renderer/NullRenderer.h"
#include "Renderer/RendererDictionary.h"
#include "corvane_text/ExternalText.h"
#include "model/IDs.h"
#include "testing/MessagePump.h"
#include "testing/ZeroconfEnvironment.h"
#include "testing/renderer/LayoutServer.h"
#include "testing/renderer/ScriptedRendererServer.h"

#include <atomic>
#include <chrono>
#include <thread>

using namespace corvane::test;
namespace IDs = shared::IDs;

namespace
{
// The one unit every class request may go to; requests() fails the test on a request to any other
// unit.
constexpr uint8_t systemUnit = SimulatedUacProfiles::flagshipSystemUnit;

/** One request as a test names it: "10=1", "12/3=[L]" (a name; "[]" a cleared channel), "11=2",
    "get 11". */
juce::String describe (const SimulatedUacRequest& request)
{
    // A read is named by its selector alone, because the journal's payload of a get says nothing
    // about what was asked.
    if (request.isGet())
        return "get " + juce::String (request.controlSelector());

    // Selector 12 carries a name on a channel, so its payload is shown as text; a payload holding
    // only the terminator reads as "[]".
    if (request.controlSelector() == 12)
    {
        const auto* text = reinterpret_cast<const char*> (request.data.data());
        // The last byte is checked before the payload is read as a C string, so fromUTF8 never
        // runs past the buffer; an empty or unterminated payload reads "unterminated", which
        // matches no expected sequence.
        const auto terminated = !request.data.empty() && request.data.back() == 0;
        return "12/" + juce::String (request.channel()) + "=[" +
               (terminated ? juce::String::fromUTF8 (text) : juce::String ("unterminated")) + "]";
    }

    // Any other set is shown with the value FlagshipModelTest::valueOf decodes from its payload,
    // e.g. "11=7".
    return juce::String (request.controlSelector()) + "=" + juce::String (FlagshipModelTest::valueOf (request));
}

// A reset as the journal shows it: "10=1", a cleared name on each channel from 0 to channels - 1,
// then "10=1" again. The default gives 10 entries; resetSequence (9) clears channels 0 to 8, as
// after nine formats were written.
juce::StringArray resetSequence (int channels = 8)
{
    juce::StringArray sequence ("10=1");

    for (int channel = 0; channel < channels; ++channel)
        sequence.add ("12/" + juce::String (channel) + "=[]");

    sequence.add ("10=1");
    return sequence;
}

// The entry names of one value model description, in child order, which is the order of its
// choices.
juce::StringArray names (const juce::ValueTree& vm)
{
    juce::StringArray all;

    for (const auto& key : vm)
        all.add (key[IDs::name].toString());

    return all;
}

class VexRendererModelTest : public FlagshipModelTest
{
public:
    // The target is added before any model exists, so construction already finds
    // "renderer-a.local" among the choices of "Trgt".
    VexRendererModelTest()
    {
        renderer.addTarget ("renderer-a.local");
        state.addListener (&threadCheck);
    }

    ~VexRendererModelTest() override
    {
        // The model goes first, so the changes its teardown makes are still counted while the
        // listener is attached.
        model.reset();
        state.removeListener (&threadCheck);
        EXPECT_EQ (threadCheck.offMessageThread.load(), 0) << "tree changes made off the message thread";
    }

    /** Counts the changes of the tree made on any thread but the message thread. */
    struct ThreadCheck : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { check(); }
        void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { check(); }
        void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { check(); }

        void check()
        {
            // Any change made without a current message thread, including one made from a
            // renderer's own thread, counts as a fault.
            if (!juce::MessageManager::existsAndIsCurrentThread())
                ++offMessageThread;
        }

        std::atomic<int> offMessageThread{0};
    };

    // Passes the system unit and the synchroniser; the bare model in the first test gets nullptr
    // for both and sends nothing.
    void build() { model = std::make_unique<VexRendererModel> (unit (systemUnit), state, service, synchroniser.get()); }

    juce::ValueTree renderers() const { return state.getChildWithName (IDs::Renderers); }
    juce::ValueTree parameter (const juce::String& name) const { return param (renderers(), name); }

    // Finds a value model description by its vmId and returns an invalid tree when there is none,
    // which is how tests check that a list such as vm (4) has gone.
    juce::ValueTree vm (int id) const
    {
        for (const auto& child : service.getDescriptions())
            if (child.hasProperty (IDs::vmId) && (int) child[IDs::vmId] == id)
                return child;

        return {};
    }

    /** Every class request since the journal was cleared, as describe() names them; fails the test
        when one went to any unit but the system extension unit. */
    juce::StringArray requests() const
    {
        juce::StringArray all;

        // The journal holds every class request since the last clearJournal(), failed ones
        // included.
        for (const auto& request : simulated->getJournal (SimulatedUacRequestMatch::anyClassRequest()))
        {
            EXPECT_EQ (request.unitId(), systemUnit) << request.describe();
            all.add (describe (request));
        }

        return all;
    }

    /** Pumps until the param exists (or not). */
    bool waitForParameter (const juce::String& name, bool present = true)
    {
        // pumpUntil's result is passed on, so callers can ASSERT that the parameter appeared or
        // went away.
        return pumpUntil ([&] { return parameter (name).isValid() == present; });
    }

    /** Runs the renderer work queued so far and, some rounds deep, what that work queues in turn
        (a renderer's announcement on the message thread). */
    static void settle() { EXPECT_TRUE (pumpPosted (4)); }

    ThreadCheck threadCheck;
    ThreadedTestRenderer renderer;
    // build() replaces the model; the destructor and each table case reset it before the tree is
    // cleared.
    std::unique_ptr<VexRendererModel> model;
};
} // namespace

TEST_F (VexRendererModelTest, ConstructionPublishesTheChoicesResetsTheDeviceTwiceAndReadsTheActiveFormat)
{
    build();

    const auto node = renderers();
    ASSERT_TRUE (node.isValid());
    // The Renderers node is appended after whatever the state already holds.
    EXPECT_EQ (state.indexOf (node), state.getNumChildren() - 1);
    EXPECT_EQ ((int) node[IDs::key], 0);
    EXPECT_EQ (node[IDs::name].toString(), "Renderers");

    const auto active = parameter ("ActRndr");
    const auto target = parameter ("Trgt");
    // Each parameter's key matches the id of the value model checked for its choices below: 2
    // lists the renderers and 3 the targets; "MonFrmt" later gets key 4, matching the format list
    // vm (4).
    EXPECT_EQ ((int) active[IDs::key], 2);
    EXPECT_EQ ((int) active[IDs::value], 0);
    EXPECT_EQ ((int) target[IDs::key], 3);
    EXPECT_EQ ((int) target[IDs::value], 0);
    // The format choice and the typed address exist only once a renderer offers formats or the
    // manual entry is chosen.
    EXPECT_FALSE (parameter ("MonFrmt").isValid());
    EXPECT_FALSE (parameter ("CustTrgt").isValid());
    EXPECT_EQ (names (vm (2)), juce::StringArray ("DOLBY ATMOS RENDERER", "NONE"));
    // "MANUAL ADDRESS" follows the discovered targets, so with one target it is entry 2, the value
    // cases write to "Trgt" to type an address.
    EXPECT_EQ (names (vm (3)), juce::StringArray ("NONE", "renderer-a.local", "MANUAL ADDRESS"));
    EXPECT_FALSE (vm (4).isValid());

    // Construction resets twice, with eight channels cleared each time, then reads the active
    // format once through selector 11.
    auto expected = resetSequence();
    expected.addArray (resetSequence());
    expected.add ("get 11");
    EXPECT_EQ (requests(), expected);
    EXPECT_EQ (renderer.calls(), juce::StringArray ("request ")) << "an index outside the empty list asks for \"\"";

    // Without unit and synchroniser the same tree is built and nothing is sent.
    juce::ValueTree bareState ("State");
    BareInterface bare;
    // Cleared so that classRequests() counts only what the bare model sends.
    simulated->clearJournal();
    VexRendererModel bareModel (nullptr, bareState, bare.getValueModelService(), nullptr);
    EXPECT_TRUE (bareState.getChildWithName (IDs::Renderers).isEquivalentTo (node));
    EXPECT_EQ (classRequests(), 0u);
}

TEST_F (VexRendererModelTest, FormatsAreWrittenToTheDeviceAndTheNextResetClearsEveryChannelWritten)
{
    build();
    simulated->clearJournal();

    const juce::StringArray nine ("2.0", "3.1", "5.1", "7.1", "5.1.2", "5.1.4", "7.1.2", "7.1.4", "9.1.6");
    // The active format is set first and the journal cleared after settling, so the format list
    // alone produces the requests checked below.
    renderer.setActive ("7.1.4");
    settle();
    simulated->clearJournal();
    renderer.setFormats (nine);
    ASSERT_TRUE (waitForParameter ("MonFrmt"));

    // Traced: the reset clears channels 0 to 7, the nine names go to channels 0 to 8, then "10=0"
    // and "11=7", since "7.1.4" is at index 7 of nine.
    auto expected = resetSequence();

    for (int channel = 0; channel < nine.size(); ++channel)
        expected.add ("12/" + juce::String (channel) + "=[" + nine[channel] + "]");

    expected.addArray ({"10=0", "11=7"});
    EXPECT_EQ (requests(), expected);
    EXPECT_EQ ((int) parameter ("MonFrmt")[IDs::key], 4);
    EXPECT_EQ ((int) parameter ("MonFrmt")[IDs::value], 7);
    EXPECT_EQ (names (vm (4)), nine);
    // The device keeps the last name on channel 8 with its terminator, as its current value of
    // selector 12.
    EXPECT_EQ (simulated->getCur (systemUnit, 12, 8).value_or (Bytes{}), (Bytes{'9', '.', '1', '.', '6', 0}));

    // The renderer goes away: its empty list clears channels 0 to 8 and "MonFrmt" disappears.
    simulated->clearJournal();
    renderer.setFormats ({});
    ASSERT_TRUE (waitForParameter ("MonFrmt", false));
    // The reset clears nine channels now, because nine were written; the cleared count follows
    // what was written, not a fixed eight.
    EXPECT_EQ (requests(), resetSequence (9));
    EXPECT_FALSE (vm (4).isValid());

    // A failed request is logged; the rest are sent and the tree still follows.
    simulated->clearJournal();
    auto third = SimulatedUacRequestMatch::control (systemUnit, 12);
    third.channel = 2;
    third.isGet = false;
    // Sets of selector 12 on channel 2 are made to fail, so "C" does not reach the device while
    // "A" and "B" still do.
    simulated->failRequests (third, UacLib::ReturnStatus::error, 2);
    renderer.setFormats ({"A", "B", "C"});
    ASSERT_TRUE (waitForParameter ("MonFrmt"));
    // Failed requests stay in the journal, so the count is the whole reset, three names and one
    // more request.
    EXPECT_EQ (requests().size(), (size_t) (resetSequence().size() + 3 + 1));
    EXPECT_TRUE (log.contains ("VexRendererModel.cpp:")) << log.all();
    EXPECT_TRUE (log.contains (" - USB Error: ")) << log.all();

    // No request can name a channel beyond 255: those formats are not sent, and a line says so.
    simulated->clearJournal();
    juce::StringArray many;

    // 258 formats would take channels 0 to 257; channels 256 and 257 cannot be named, so 2 formats
    // are left unsent.
    for (int i = 0; i < 258; ++i)
        many.add (juce::String (i));

    renderer.setFormats (many);
    ASSERT_TRUE (pumpUntil ([&] { return names (vm (4)).size() == 258; }));
    const auto named = sets (systemUnit, 12);
    // Traced: the reset's 8 cleared channels plus names on channels 0 to 255 make 264 sets, the
    // last on channel 255.
    ASSERT_EQ (named.size(), (size_t) (8 + 256));
    EXPECT_EQ (named.back().channel(), 255);
    EXPECT_TRUE (log.contains ("VexRendererModel.cpp:")) << log.all();
    EXPECT_TRUE (log.contains (" - 2 monitoring formats beyond channel 255 not sent")) << log.all();
}

// A renderer may offer any number of names of any length. The device gets each name cut, at a whole
// UTF-8 character, to what its name channel holds with the terminator; the tree offers the same cut
// names, a bounded list far below what a control client's link carries; choosing a shortened entry
// asks the renderer for its own name.
TEST_F (VexRendererModelTest, FormatNamesAndTheirNumberAreCutToWhatTheDeviceAndTheTreeHold)
{
    build();
    // "é" takes two bytes in UTF-8, so a cut can fall inside it unless it is made at a whole
    // character.
    const juce::String accent (juce::CharPointer_UTF8 ("\xc3\xa9"));
    struct Case
    {
        const char* name;
        int count;
        int length; // characters after the index and "-"
        const char* logLine;
    };
    // The first case makes every name far longer than 31 bytes, so all 1000 are shortened; the
    // second makes 1030 short names such as "0-x", so none is shortened and 6 beyond 1024 are
    // dropped.
    const std::vector<Case> cases{
        {"a thousand names of ten thousand characters", 1000, 10000,
         " - monitoring formats cut: 0 beyond the first 1024 left out, 1000 names shortened to 31 bytes"},
        {"more names than are offered", 1030, 1,
         " - monitoring formats cut: 6 beyond the first 1024 left out, 0 names shortened to 31 bytes"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::StringArray offered;

        for (int i = 0; i < c.count; ++i)
            offered.add (juce::String (i) + "-" + juce::String::repeatedString (accent, c.length - 1) + "x");

        simulated->clearJournal();
        renderer.clearCalls();
        renderer.setFormats (offered);
        // The tree holds at most 1024 names: 1000 in the first case and 1024 in the second.
        ASSERT_TRUE (pumpUntil ([&] { return names (vm (4)).size() == juce::jmin (c.count, 1024); }));
        EXPECT_TRUE (log.contains (c.logLine)) << log.all();

        // The reset's clearing of the channels written before, then the names of channels 0 to 255.
        auto written = sets (systemUnit, 12);
        // The journal opens with the reset's clearing of the channels written before, eight after
        // build() and 256 after the first case, so only the last 256 sets are kept.
        ASSERT_GE (written.size(), (size_t) (8 + 256));
        written.erase (written.begin(), written.end() - 256);

        for (size_t n = 0; n < written.size(); ++n)
        {
            const auto& data = written[n].data;
            ASSERT_FALSE (data.empty());
            // At most 31 bytes of text plus the terminator fit the 32-byte field.
            EXPECT_LE (data.size(), 32u);
            EXPECT_EQ (data.back(), 0) << "terminated";
            const auto name = juce::String::fromUTF8 (reinterpret_cast<const char*> (data.data()));
            // A cut inside a two-byte character would not decode to a prefix of the offered name,
            // so startsWith shows the cut fell between characters.
            EXPECT_TRUE (offered[written[n].channel()].startsWith (name)) << "cut at a whole character: " << name;
        }

        const auto shown = names (vm (4));
        EXPECT_EQ (written[1].channel(), 1);
        // The tree shows channel 1's entry as the very bytes sent to the device, so client and
        // device agree on the cut name.
        EXPECT_EQ (shown[1], juce::String::fromUTF8 (reinterpret_cast<const char*> (written[1].data.data())));

        for (const auto& name : shown)
            EXPECT_LT (name.getNumBytesAsUTF8(), 32u);

        // The state and all value model descriptions are serialized together to bound what a
        // client receives.
        juce::MemoryOutputStream published;
        state.writeToStream (published);
        service.getDescriptions().writeToStream (published);
        EXPECT_LT (published.getDataSize(), 200000u) << "far below the 4,000,000 bytes a link carries";

        // Entry 5 is shortened in the tree, yet the renderer is asked for the full name it
        // offered.
        clientWrites (parameter ("MonFrmt"), 5);
        EXPECT_EQ (renderer.calls(), juce::StringArray ("request " + offered[5]));
    }
}

TEST_F (VexRendererModelTest, ChoicesAndRendererReportsFollowTheirRules)
{
    struct Case
    {
        const char* name;
        std::function<void (VexRendererModelTest&)> run;
        std::function<void (VexRendererModelTest&)> check;
    };

    // As a renderer does once connected: its formats and its active one arrive.
    const auto connectTo = [] (VexRendererModelTest& t, int entry)
    {
        clientWrites (t.parameter ("Trgt"), entry);
        t.renderer.setFormats ({"5.1", "7.1.4"});
        t.renderer.setActive ("7.1.4");
        settle();
    };

    const std::vector<Case> cases{
        {"\"NONE\" as renderer removes the target and format choices, resets, keeps the link and the address",
         [=] (VexRendererModelTest& t)
         {
             connectTo (t, 2);
             clientWrites (t.parameter ("CustTrgt"), "10.0.0.9");
             ASSERT_TRUE (t.parameter ("MonFrmt").isValid());
             t.renderer.clearCalls();
             t.simulated->clearJournal();
             // Entry 1 of the renderer list is "NONE", since vm (2) lists "DOLBY ATMOS RENDERER"
             // then "NONE".
             clientWrites (t.parameter ("ActRndr"), 1);
             settle();
         },
         [] (VexRendererModelTest& t)
         {
             EXPECT_FALSE (t.parameter ("Trgt").isValid());
             EXPECT_FALSE (t.parameter ("MonFrmt").isValid());
             EXPECT_EQ (t.parameter ("CustTrgt")[IDs::value].toString(), "10.0.0.9");
             EXPECT_EQ (t.renderer.calls(), juce::StringArray());
             EXPECT_EQ (t.requests(), resetSequence());
         }},
        {"a discovered server disconnects, then connects; \"NONE\" only disconnects",
         [=] (VexRendererModelTest& t)
         {
             // Choosing the discovered target disconnects and then connects to it; going back to
             // entry 0 only disconnects.
             clientWrites (t.parameter ("Trgt"), 1);
             clientWrites (t.parameter ("Trgt"), 0);
         },
         [] (VexRendererModelTest& t) {
             EXPECT_EQ (t.renderer.calls(), juce::StringArray ("disconnect", "connect renderer-a.local", "disconnect"));
         }},
        {"the manual address disconnects and asks for an address; typing connects; another entry drops it",
         [=] (VexRendererModelTest& t)
         {
             // The address starts empty and nothing is connected until text is typed into
             // "CustTrgt".
             clientWrites (t.parameter ("Trgt"), 2);
             EXPECT_EQ (t.parameter ("CustTrgt")[IDs::value].toString(), "");
             EXPECT_EQ (t.renderer.calls(), juce::StringArray ("disconnect"));
             clientWrites (t.parameter ("CustTrgt"), "10.0.0.9");
             clientWrites (t.parameter ("Trgt"), 1);
         },
         [] (VexRendererModelTest& t)
         {
             EXPECT_FALSE (t.parameter ("CustTrgt").isValid());
             EXPECT_EQ (t.renderer.calls(),
                        juce::StringArray ("disconnect", "connect 10.0.0.9", "disconnect", "connect renderer-a.local"));
         }},
        {"an active format that is not listed leaves \"MonFrmt\" and the device as they are",
         [=] (VexRendererModelTest& t)
         {
             connectTo (t, 1);
             ASSERT_TRUE (t.waitForParameter ("MonFrmt"));
             t.simulated->clearJournal();
             // "22.2" is not among {"5.1", "7.1.4"}, so no index can be written and "MonFrmt"
             // keeps 1.
             t.renderer.setActive ("22.2");
             settle();
         },
         [] (VexRendererModelTest& t)
         {
             EXPECT_EQ ((int) t.parameter ("MonFrmt")[IDs::value], 1);
             EXPECT_EQ (t.requests(), juce::StringArray());
         }},
        {"a client's format choice is requested by name; the device follows the renderer's report only",
         [=] (VexRendererModelTest& t)
         {
             connectTo (t, 1);
             ASSERT_TRUE (t.waitForParameter ("MonFrmt"));
             t.renderer.clearCalls();
             t.simulated->clearJournal();
             // The device is not written here; it follows only a format the renderer later reports
             // as active.
             clientWrites (t.parameter ("MonFrmt"), 0);
         },
         [] (VexRendererModelTest& t)
         {
             EXPECT_EQ (t.renderer.calls(), juce::StringArray ("request 5.1"));
             EXPECT_EQ (t.requests(), juce::StringArray());
         }},
        {"a server that comes up while connected keeps the chosen target and the link",
         [=] (VexRendererModelTest& t)
         {
             connectTo (t, 1);
             t.renderer.clearCalls();
             // The new target is placed before "MANUAL ADDRESS", and "Trgt" keeps index 1 because
             // entry 1 is still "renderer-a.local".
             t.renderer.addTarget ("renderer-b.local");
             settle();
         },
         [] (VexRendererModelTest& t)
         {
             EXPECT_EQ (names (t.vm (3)),
                        juce::StringArray ("NONE", "renderer-a.local", "renderer-b.local", "MANUAL ADDRESS"));
             EXPECT_EQ ((int) t.parameter ("Trgt")[IDs::value], 1);
             EXPECT_EQ (t.renderer.calls(), juce::StringArray());
         }},
        {"a server that goes away rebuilds the formats, resetting before the names",
         [=] (VexRendererModelTest& t)
         {
             connectTo (t, 1);
             t.renderer.addTarget ("renderer-b.local");
             settle();
             t.simulated->clearJournal();
             // After the list changes the formats are written again: a reset, both names, "10=0"
             // and "11=1" for "7.1.4".
             t.renderer.removeTarget ("renderer-b.local");
             settle();
         },
         [] (VexRendererModelTest& t)
         {
             EXPECT_EQ ((int) t.parameter ("Trgt")[IDs::value], 1);
             auto expected = resetSequence();
             expected.addArray ({"12/0=[5.1]", "12/1=[7.1.4]", "10=0", "11=1"});
             EXPECT_EQ (t.requests(), expected);
         }},
        {"the chosen server going away makes the target read \"NONE\"",
         [=] (VexRendererModelTest& t)
         {
             connectTo (t, 1);
             // Losing the chosen target leaves only "NONE" and "MANUAL ADDRESS", and the choice
             // falls back to entry 0.
             t.renderer.removeTarget ("renderer-a.local");
             settle();
         },
         [] (VexRendererModelTest& t)
         {
             EXPECT_EQ (names (t.vm (3)), juce::StringArray ("NONE", "MANUAL ADDRESS"));
             EXPECT_EQ ((int) t.parameter ("Trgt")[IDs::value], 0);
         }},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The model goes before the tree is emptied, so it is not listening while its nodes are
        // removed; the value models are cleared so the next build publishes its lists anew.
        model.reset();
        state.removeAllChildren (nullptr);
        service.clearAllValueModels();
        renderer.forget();
        renderer.addTarget ("renderer-a.local");
        build();
        settle();
        // Construction's own calls and requests are dropped, so each check sees only what its run
        // did.
        renderer.clearCalls();
        simulated->clearJournal();

        c.run (*this);
        c.check (*this);
    }
}

TEST_F (VexRendererModelTest, AFormatChosenAtTheDeviceIsReadAndRequested)
{
    build();
    // The renderer offers two formats before the device reports a choice, so index 1 names
    // "7.1.4".
    renderer.setFormats ({"5.1", "7.1.4"});
    ASSERT_TRUE (waitForParameter ("MonFrmt"));

    struct Case
    {
        const char* name;
        int index;
        std::function<void()> fault;
        juce::StringArray calls;
    };

    const std::vector<Case> cases{
        {"listed", 1, {}, {"request 7.1.4"}},
        {"beyond the list", 5, {}, {"request "}},
        {"failed read",
         1,
         [this] {
             // Makes the next read of selector 11 fail, so nothing is requested.
             simulated->failRequests (SimulatedUacRequestMatch::control (systemUnit, 11), UacLib::ReturnStatus::error,
                                      1);
         },
         {}},
        {"short read",
         1,
         [this] { simulated->shortenReplies (SimulatedUacRequestMatch::control (systemUnit, 11), 2, 1); },
         {}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        renderer.clearCalls();
        simulated->clearJournal();

        if (c.fault)
            c.fault();

        // A front-panel change of selector 11 on channel 0 carries c.index little-endian;
        // drainChanges() lets the model read it back once, as gets() confirms.
        simulated->simulateFrontPanelChange (systemUnit, 11, 0, le (c.index));
        drainChanges();

        EXPECT_EQ (gets (systemUnit, 11).size(), 1u);
        EXPECT_EQ (renderer.calls(), c.calls);
        EXPECT_EQ ((int) parameter ("MonFrmt")[IDs::value], 0) << "the device's choice waits for the renderer";
    }
}

TEST_F (VexRendererModelTest, AFailedConnectIsLoggedAndEveryTreeListenerStillHearsTheChange)
{
    struct Recorder : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override
        {
            changes.add (tree[IDs::name].toString() + "=" + tree[property].toString());
        }

        juce::StringArray changes;
    };

    build();
    // Every connect the renderer is asked for fails and is logged with the target's address.
    renderer.failsConnect = true;
    Recorder after;
    auto node = renderers();
    // The recorder listens on the Renderers node, so it hears each value written by the client
    // even though every connect fails.
    node.addListener (&after);

    clientWrites (parameter ("Trgt"), 1);
    EXPECT_TRUE (log.contains ("VexRendererModel.cpp:")) << log.all();
    EXPECT_TRUE (log.contains (" - renderer-a.local: Dolby Renderer Failed to connect.")) << log.all();

    clientWrites (parameter ("Trgt"), 2);
    clientWrites (parameter ("CustTrgt"), "10.0.0.9");
    EXPECT_TRUE (log.contains (" - 10.0.0.9: Dolby Renderer Failed to connect.")) << log.all();

    EXPECT_EQ (after.changes, juce::StringArray ("Trgt=1", "Trgt=2", "CustTrgt=10.0.0.9"));
    EXPECT_EQ ((int) parameter ("Trgt")[IDs::value], 2) << "the chosen entry stays";
    node.removeListener (&after);
}

TEST_F (VexRendererModelTest, TheTypedAddressKeepsAHostNameWholeUpToItsOwnLimit)
{
    // An address is not a device field: it is kept up to a host name's 253 characters, and a
    // longer text loses whole characters only.
    const auto labels = [] (int length) { return juce::String::repeatedString ("a", length); };
    // The limit counts bytes: 252 "a" and one "é" make 254 bytes, so the "é" is dropped, while 251
    // "a" and "é" make exactly 253 and are kept.
    const auto wide = juce::String (juce::CharPointer_UTF8 ("\xc3\xa9")); // two bytes

    const struct
    {
        const char* name;
        juce::String typed, kept;
    } cases[] = {
        {"a host name longer than a device name", "studio-renderer-3.control-room.example.org",
         "studio-renderer-3.control-room.example.org"},
        {"one character more than the longest host name", labels (254), labels (253)},
        {"a character of two bytes across the limit", labels (252) + wide, labels (252)},
        {"a character of two bytes that fits", labels (251) + wide, labels (251) + wide},
        {"the longest host name", labels (253), labels (253)},
    };

    build();
    // Choosing the manual entry creates "CustTrgt", and each typed text then connects with the
    // kept address.
    clientWrites (parameter ("Trgt"), 2);
    ASSERT_TRUE (parameter ("CustTrgt").isValid());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        renderer.clearCalls();
        clientWrites (parameter ("CustTrgt"), c.typed);
        EXPECT_EQ (parameter ("CustTrgt")[IDs::value].toString(), c.kept);
        EXPECT_EQ (renderer.calls(), juce::StringArray ("connect " + c.kept));
    }
}

TEST_F (VexRendererModelTest, ModelsComeAndGoWhileTheRendererKeepsAnnouncing)
{
    std::atomic<bool> running{true};
    // Formats and the active format are announced from this thread while models are built and
    // destroyed on the message thread; the destructor's ThreadCheck still requires every tree
    // change to be made on the message thread.
    std::thread receive (
        [&]
        {
            for (int i = 0; running; ++i)
            {
                renderer.setFormats ({"5.1", juce::String (i % 3)}, false);
                renderer.setActive ("5.1", false);
                std::this_thread::sleep_for (std::chrono::microseconds (200));
            }
        });
    // A second target appears and vanishes continuously, so the target list is rebuilt while the
    // model may be going away.
    std::thread discovery (
        [&]
        {
            while (running)
            {
                renderer.addTarget ("renderer-b.local", false);
                renderer.removeTarget ("renderer-b.local", false);
                std::this_thread::sleep_for (std::chrono::microseconds (200));
            }
        });

    // Each round builds a model, switches the target three times and destroys it, with the tree
    // and value models cleared as in the table cases.
    for (int round = 0; round < 50; ++round)
    {
        build();
        pumpFor (2);
        clientWrites (parameter ("Trgt"), 1);
        clientWrites (parameter ("Trgt"), 0);
        clientWrites (parameter ("Trgt"), 1);
        pumpFor (2);
        model.reset();
        state.removeAllChildren (nullptr);
        service.clearAllValueModels();
        simulated->clearJournal();
    }

    // Both threads are joined before settle(), so no announcement can arrive after the last pump.
    running = false;
    receive.join();
    discovery.join();
    settle();
    // The three target choices in each of the 50 rounds reach the renderer, so its record must
    // reach at least 100 calls.
    EXPECT_GE (renderer.calls().size(), 100);
}

namespace
{
/** The model on the simulated flagship following the Dolby renderer itself, linked to a renderer
    stand-in on the loopback address: the whole way of a layout name from the link to the device. */
class VexRendererModelLinkTest : public FlagshipModelTest
{
public:
    // The text log forgets its sources, so the "layout name" lines counted later come from this
    // test alone.
    VexRendererModelLinkTest() { shared::ExternalTextLog::forgetSources(); }

    ~VexRendererModelLinkTest() override
    {
        model.reset();
        // The model goes first, then both renderers leave the dictionary.
        RendererDictionary::getInstance()->removeRenderer (&none);
        RendererDictionary::getInstance()->removeRenderer (&dolby);
    }

    juce::ValueTree vm (int id) const
    {
        for (const auto& child : service.getDescriptions())
            if (child.hasProperty (IDs::vmId) && (int) child[IDs::vmId] == id)
                return child;

        return {};
    }

    // The server starts with one layout, "[1] 5.1", at index 0.
    LayoutServer server{LayoutServer::layout ({"[1] 5.1"}, 0, true)};
    DolbyRenderer dolby{loopbackInterfaceIndex(), server.port()}; // registered first, as the service does
    NullRenderer none;
    std::unique_ptr<VexRendererModel> model;
};
} // namespace

TEST_F (VexRendererModelLinkTest, LayoutNamesFromTheLinkReachTreeAndDeviceAsWholeCharactersWithinTheField)
{
    // U+FFFD, which each invalid byte sequence is expected to read as.
    const juce::String replacement (juce::CharPointer_UTF8 ("\xef\xbf\xbd"));
    const auto utf8 = [] (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); };

    struct Case
    {
        const char* name;
        std::string bytes;  // what the renderer sends after its "[n] " prefix
        juce::String shown; // the format in the tree and, terminated, on the device
    };
    const std::vector<Case> cases{
        {"Latin-1", "7.1.4 Sal\xe0", "7.1.4 Sal" + replacement},
        {"overlong zero C0 80", "5.1\xc0\x80x", "5.1" + replacement + replacement + "x"},
        {"lone continuation byte",
         "\x80"
         "9.1.6",
         replacement + "9.1.6"},
        {"multi-byte character cut at the end", "Atmos \xe2\x82", "Atmos " + replacement},
        {"valid two-byte characters", "Sal\xc3\xa0 7.1.4", utf8 ("Sal\xc3\xa0 7.1.4")},
        // 20 bytes, then two-byte characters: the sixth would take the name to 32 bytes.
        {"valid name longer than the field",
         "R\xc3\xa9gie \xe2\x82\xac\xe2\x82\xac 7.1.4 \xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9",
         utf8 ("R\xc3\xa9gie \xe2\x82\xac\xe2\x82\xac 7.1.4 \xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9")},
        {"valid four-byte characters cut whole", std::string (28, 'x') + "\xf0\x9f\x8e\xb5",
         juce::String::repeatedString ("x", 28)},
    };

    std::vector<std::string> sent;
    juce::StringArray shown;

    for (size_t i = 0; i < cases.size(); ++i)
    {
        // Each case is prefixed "[i] ", so case i becomes layout i in the list the server sends.
        sent.push_back ("[" + std::to_string (i) + "] " + cases[i].bytes);
        shown.add (cases[i].shown);
    }

    model = std::make_unique<VexRendererModel> (unit (systemUnit), state, service, synchroniser.get());
    dolby.setHandshakeLimit (generousHandshakeLimitMs);
    // The model is linked to the renderer on loopback, and the server's first list, "5.1", must
    // arrive before the cases are offered.
    dolby.connectToTarget ("127.0.0.1");
    ASSERT_TRUE (pumpUntil ([&] { return names (vm (4)) == juce::StringArray ("5.1"); }));

    simulated->clearJournal();
    // The cases are offered with index 1 active, which "MonFrmt" must reach below.
    ASSERT_TRUE (server.offer (LayoutServer::layout (sent, 1, true)));
    ASSERT_TRUE (pumpUntil ([&] { return names (vm (4)) == shown; })) << names (vm (4)).joinIntoString ("|");
    ASSERT_TRUE (
        pumpUntil ([&] { return (int) param (state.getChildWithName (IDs::Renderers), "MonFrmt")[IDs::value] == 1; }));

    auto written = sets (systemUnit, 12);
    ASSERT_GE (written.size(), cases.size());
    // The last cases.size() sets are the names of channels 0 to 6; anything earlier belongs to the
    // reset.
    written.erase (written.begin(), written.end() - (long) cases.size());

    for (size_t n = 0; n < cases.size(); ++n)
    {
        SCOPED_TRACE (cases[n].name);
        const auto& data = written[n].data;
        EXPECT_EQ (written[n].channel(), (int) n);
        EXPECT_LE (data.size(), 32u);
        const auto* text = shown[(int) n].toRawUTF8();
        // Expected bytes are the shown text's UTF-8 plus a terminator, so the device holds exactly
        // what the tree shows.
        std::vector<uint8_t> expected (text, text + shown[(int) n].getNumBytesAsUTF8());
        expected.push_back (0);
        EXPECT_EQ (data, expected);
    }

    // All the invalid names together produce a single "layout name" line, not one line per name.
    int lines = 0;

    for (const auto& line : log.lines())
        lines += line.contains ("layout name") ? 1 : 0;

    EXPECT_EQ (lines, 1) << log.all();

    // The link stays up: the renderer's next list arrives, and a format chosen by a client is
    // requested from it.
    ASSERT_TRUE (server.offer (LayoutServer::layout ({"[1] 5.1", "[2] 7.1"}, 0, true)));
    ASSERT_TRUE (pumpUntil ([&] { return names (vm (4)) == juce::StringArray ("5.1", "7.1"); }));
    clientWrites (param (state.getChildWithName (IDs::Renderers), "MonFrmt"), 1);
    // A client's choice of entry 1 reaches the server as the same layout list with index 1 active.
    const auto writes = server.waitForWrites (1);
    ASSERT_EQ (writes.size(), 1u);
    EXPECT_EQ (writes.front(), LayoutServer::layout ({"[1] 5.1", "[2] 7.1"}, 1, true));
}
