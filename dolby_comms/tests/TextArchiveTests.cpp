/*
 * Checks the YAML text form of comms items. It checks the exact text written for a
 * MonitoringSpeakerLayout, and that every factory-made item read back from its own YAML compares
 * equal and consumes all input. It also checks the error message for malformed input and the
 * separate stream dump format. Helpers build layouts, render any Item through its stream operator,
 * and capture the message a failed read throws.
 */
#include "FilledItems.h"
#include "comms/Factory.h"
#include "comms/ItemYaml.h"
#include "comms/MonitoringSpeakerLayout.h"
#include "serialization/StreamOutputArchive.h"
#include "serialization/YamlInputArchive.h"
#include "serialization/YamlOutputArchive.h"

#include <gtest/gtest.h>
#include <sstream>

using namespace Dolby::Comms;
using namespace Dolby::Comms_Serialization;

namespace
{
MonitoringSpeakerLayout layoutOf (std::vector<std::string> names, int active, bool switchable)
{
    MonitoringSpeakerLayout layout;
    layout.availableLayouts = std::move (names);
    layout.activeLayout = active;
    layout.isSwitchable = switchable;
    return layout;
}

std::string yamlOf (const Item& item)
{
    std::ostringstream stream;
    stream << item;
    return stream.str();
}

// Returns the message of the runtime_error that deserializeFromYaml throws, or "no error" when the
// text reads cleanly, so each malformed case compares as one string.
std::string readError (const std::string& text)
{
    MonitoringSpeakerLayout layout;
    try
    {
        deserializeFromYaml (layout, text.data(), text.size());
    }
    catch (const std::runtime_error& error)
    {
        return error.what();
    }
    return "no error";
}

const char* const layoutYaml = "MonitoringSpeakerLayout:\n"
                               "    availableLayouts:\n"
                               "      - 5.1\n"
                               "      - 7.1.4\n"
                               "    activeLayout: 1\n"
                               "    isSwitchable: true\n";
} // namespace

TEST (TextArchives, LayoutIsWrittenAsSixLinesAndAnEmptyListAsBrackets)
{
    EXPECT_EQ (yamlOf (layoutOf ({"5.1", "7.1.4"}, 1, true)), layoutYaml);
    // An empty name list is written inline as [] rather than as an indented block, and -1 is
    // written as a plain signed value.
    EXPECT_EQ (yamlOf (layoutOf ({}, -1, false)), "MonitoringSpeakerLayout:\n"
                                                  "    availableLayouts: []\n"
                                                  "    activeLayout: -1\n"
                                                  "    isSwitchable: false\n");
}

TEST (TextArchives, EveryItemRoundTripsThroughYaml)
{
    auto items = CommsTestItems::filledItems();
    // These two layouts add an empty list and a one-element list to the filled items.
    items.push_back (std::make_unique<MonitoringSpeakerLayout> (layoutOf ({}, 0, true)));
    items.push_back (std::make_unique<MonitoringSpeakerLayout> (layoutOf ({"one name"}, 0, false)));
    for (const auto& original : items)
    {
        const std::string text = yamlOf (*original);
        SCOPED_TRACE (text);
        // The copy is built fresh from the original's class id and channel index, so equality
        // after reading shows that the text carried every field.
        auto copy = Factory::Singleton().CreateItem (original->GetClassInfo().id, original->GetChannelIndex());
        ASSERT_NE (copy, nullptr);
        YamlInputArchive archive (text.data(), text.size());
        copy->ProcessArchive (archive);
        // Requires the read to consume the whole text, which Equals alone would not check.
        EXPECT_TRUE (archive.atEndOfInputArchive());
        EXPECT_TRUE (copy->Equals (*original));
    }
}

TEST (TextArchives, MalformedYamlNamesLineAndPosition)
{
    const std::string good = layoutYaml;
    struct Case
    {
        const char* name;
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {"tab indentation", "MonitoringSpeakerLayout:\n\tavailableLayouts:\n", "expected '    ' at line 1 position 0"},
        {"wrong key", "MonitoringSpeakerLayout:\n    availableNames:\n", "expected 'L' at 1 position 13"},
        {"missing colon", "MonitoringSpeakerLayout\n", "expected ':' at 0 position 23"},
        {"missing item dash", "MonitoringSpeakerLayout:\n    availableLayouts:\n      - 5.1\n      * 7.1.4\n",
         "expected 'a' at 3 position 4"},
        {"cut after the last value", good.substr (0, good.size() - 1), "expected end-of-line at line 5 position 22"},
        {"empty text", "", "expected 'M' at 0 position 0"},
        {"truncated before the last key", good.substr (0, good.find ("    isSwitchable")),
         "expected '    ' at line 5 position 0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (readError (c.text), c.error) << c.name;
}

TEST (TextArchives, StreamDumpIndentsNestedKeysByTwoSpaces)
{
    std::ostringstream stream;
    // StreamOutputArchive writes a dump rather than YAML: it uses two-space indents, puts no space
    // after colons, and writes a list as its size followed by one elem line per element.
    StreamOutputArchive archive (stream);
    auto layout = layoutOf ({"5.1"}, 0, true);
    layout.ProcessArchive (archive);
    EXPECT_EQ (stream.str(), "MonitoringSpeakerLayout:\n"
                             "  availableLayouts:\n"
                             "    size:1\n"
                             "    elem:5.1\n"
                             "  activeLayout:0\n"
                             "  isSwitchable:true\n");
}
