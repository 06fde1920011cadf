/*
 * Checks that the Dolby renderer adapter turns text that is not well-formed UTF-8 into something
 * it can show. In layout names, bad bytes become replacement characters in place, the list keeps
 * its order and places, and one log line covers the whole offer. Discovered host names that are
 * bad are dropped: they are neither listed as targets nor announced to listeners, while a valid
 * multi-byte name passes. A LayoutServer stands in for the renderer's layout traffic, and the
 * discovery object is fed addresses directly.
 */
#include "RecordingRendererListener.h"
#include "TestDolbyRenderer.h"
#include "corvane_text/ExternalText.h"
#include "testing/LogCapture.h"
#include "testing/renderer/LayoutServer.h"

#include <gtest/gtest.h>

namespace
{
// Built once from its UTF-8 bytes so each expected name can be put together from plain parts and
// this character.
const juce::String replacementCharacter (juce::CharPointer_UTF8 ("\xef\xbf\xbd"));

// Reads the literal's bytes as UTF-8 rather than as plain ASCII text, so a valid multi-byte
// expectation compares equal to what the renderer shows.
juce::String fromLiteral (const char* text)
{
    return juce::String (juce::CharPointer_UTF8 (text));
}

// Counts lines, not occurrences: a line that names the text twice still counts once, which is what
// the "one log line" checks need.
int logLinesNaming (const corvane::test::LogCapture& log, const juce::String& text)
{
    int count = 0;

    for (const auto& line : log.lines())
        count += line.contains (text) ? 1 : 0;

    return count;
}

struct LayoutNameCase
{
    const char* name;
    std::string bytes;     // what the renderer sends after its "[n] " prefix
    juce::String expected; // the format the renderer shows
};

/** Layout names as renderers send them, valid or not, and the format each becomes. */
const std::vector<LayoutNameCase> layoutNameCases{
    {"Latin-1", "7.1.4 Sal\xe0", "7.1.4 Sal" + replacementCharacter},
    {"overlong zero C0 80", "5.1\xc0\x80x", "5.1" + replacementCharacter + replacementCharacter + "x"},
    {"lone continuation byte",
     "\x80"
     "9.1.6",
     replacementCharacter + "9.1.6"},
    {"multi-byte character cut at the end", "Atmos \xe2\x82", "Atmos " + replacementCharacter},
    {"valid two-byte characters", "Sal\xc3\xa0 7.1.4", fromLiteral ("Sal\xc3\xa0 7.1.4")},
    {"valid name longer than a device field",
     "R\xc3\xa9gie \xe2\x82\xac\xe2\x82\xac 7.1.4 "
     "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9 \xf0\x9f\x8e\xb5",
     fromLiteral ("R\xc3\xa9gie \xe2\x82\xac\xe2\x82\xac 7.1.4 "
                  "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9 \xf0\x9f\x8e\xb5")},
};

// Fills a fresh array, so the result holds exactly what the renderer lists and nothing left over.
juce::StringArray formatsShownBy (const DolbyRenderer& renderer)
{
    juce::StringArray formats;
    renderer.getAvailableMonitoringFormats (formats);
    return formats;
}
} // namespace

TEST (DolbyRendererText, LayoutNamesThatAreNotUtf8KeepTheirPlaceWithReplacementCharactersAndOneLogLine)
{
    // Clears the text log's memory of sources so the log-line counts below start from this test
    // alone.
    shared::ExternalTextLog::forgetSources();
    corvane::test::LogCapture log;

    std::vector<std::string> sent;
    juce::StringArray expected;

    // Each name gets its index as the "[i] " prefix, so case 2 is sent as "[2] " followed by its
    // bytes; expected keeps the same order.
    for (size_t i = 0; i < layoutNameCases.size(); ++i)
    {
        sent.push_back ("[" + std::to_string (i) + "] " + layoutNameCases[i].bytes);
        expected.add (layoutNameCases[i].expected);
    }

    // Starts with one valid layout, the first active, and waits for it, so the link is up before
    // the bad names are offered.
    LayoutServer server{LayoutServer::layout ({"[1] 5.1"}, 0, true)};
    TestDolbyRenderer renderer{server.port()};
    RecordingRendererListener listener;
    renderer.addListener (&listener);
    renderer.connectToTarget ("127.0.0.1");
    ASSERT_TRUE (listener.waitFor ("active 5.1"));

    // The Latin-1 name is the active one.
    ASSERT_TRUE (server.offer (LayoutServer::layout (sent, 0, true)));
    ASSERT_TRUE (listener.waitFor ("active " + expected[0]));
    EXPECT_EQ (formatsShownBy (renderer), expected);
    EXPECT_EQ (renderer.getActiveMonitoringFormat(), expected[0]);
    // The whole cleaned list is announced once, as a single event joined by "|".
    EXPECT_TRUE (listener.count ("formats " + expected.joinIntoString ("|")) == 1u);

    // Every shown format must itself pass the well-formedness check, so no bad byte reaches a
    // listener.
    for (const auto& format : formatsShownBy (renderer))
        EXPECT_TRUE (shared::ExternalText::isWellFormed (format.toRawUTF8(), format.getNumBytesAsUTF8())) << format;

    // One line for the whole offer, although four of its names need cleaning.
    EXPECT_EQ (logLinesNaming (log, "layout name"), 1) << log.all();

    // The link stays up, and every format, a cleaned one too, still asks for the layout at its
    // own place.
    for (const int index : {1, 4})
    {
        renderer.requestMonitoringFormat (expected[index]);
        // Writes accumulate, so after the first request there is one and after the second there
        // are two; back() is the latest. The expected write is the sent list with that index
        // active, so the place, not the cleaned text, selects the layout.
        const auto writes = server.waitForWrites ((size_t) (index == 1 ? 1 : 2));
        ASSERT_FALSE (writes.empty());
        EXPECT_EQ (writes.back(), LayoutServer::layout (sent, index, true)) << layoutNameCases[(size_t) index].name;
        EXPECT_TRUE (listener.waitFor ("active " + expected[index]));
    }

    EXPECT_EQ (logLinesNaming (log, "layout name"), 1) << "the same names again are counted, not logged";
    renderer.removeListener (&listener);
}

TEST (DolbyRendererText, HostNamesThatAreNotUtf8AreNeitherHeldNorAnnounced)
{
    shared::ExternalTextLog::forgetSources();
    corvane::test::LogCapture log;
    // Only hosts starting with this prefix are recorded, which keeps servers other tests announce
    // on loopback out of the events.
    RecordingRendererListener listener ("renderer-");
    TestDolbyRenderer renderer;
    renderer.addListener (&listener);
    auto& discovery = renderer.getDiscovery();

    const std::string valid ("renderer-r\xc3\xa9gie.local");

    // Four bad names and one valid one; each is discovered, then lost, then found again, so every
    // path through discovery sees each name.
    for (const auto& host : {std::string ("renderer-sal\xe0.local"), std::string ("renderer-\xc0\x80.local"),
                             std::string ("renderer-\x80.local"), std::string ("renderer-\xe2\x82"), valid})
    {
        discovery.ReceiveDiscoveredAddress ({host, 4826});
        discovery.ReceiveDisappearedAddress ({host, 4826});
        discovery.ReceiveDiscoveredAddress ({host, 4826});
    }

    const auto shown = fromLiteral ("renderer-r\xc3\xa9gie.local");
    // Only the valid host yields events: a bad name is not announced even when it disappears.
    EXPECT_EQ (listener.events(), (std::vector<juce::String>{"added " + shown, "removed " + shown, "added " + shown}));
    juce::StringArray targets;
    renderer.getAvailableTargets (targets);
    // The valid host is the only target, present because it was found again after its removal.
    EXPECT_EQ (targets, juce::StringArray (shown));
    // Four bad names, each reported three times, give a single log line.
    EXPECT_EQ (logLinesNaming (log, "host name"), 1) << log.all();
    renderer.removeListener (&listener);
}
