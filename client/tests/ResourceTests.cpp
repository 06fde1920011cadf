// The embedded resource module: names, file names, bytes equal to the files, exact-name lookup,
// parsable icons with literal colours, and fonts that make typefaces.

#include "lookandfeel/BinaryData.h"
#include "lookandfeel/EmbeddedTypefaces.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// Each row names one embedded resource, in the order the resource module lists it. The first test
// compares rows with the module's list by index, so the rows must keep that order and their count
// must equal the module's.
struct Resource
{
    const char* name;
    const char* fileName;
    // A null pointer here skips only the fill-colour check in the icon test. The parse and
    // forbidden-text checks still run for that icon.
    const char* colours; ///< the only fill colours an icon may use; empty for fonts
};

const Resource resources[] = {
    {"AdvancedMeterIcon_svg", "Advanced-Meter-Icon.svg", "#FFFFFF"},
    {"CORVANE_svg", "CORVANE.svg", "#FFFFFF"},
    {"CopyIcon_svg", "Copy-Icon.svg", "#FFFFFF"},
    {"EraseIcon_svg", "Erase-Icon.svg", "#FFFFFF"},
    {"EyeIcon_svg", "Eye-Icon.svg", "#F1F1F1 #141414"},
    {"HorizontalArrow_svg", "HorizontalArrow.svg", "#FFFFFF"},
    {"ImportIcon_svg", "Import-Icon.svg", "#757575"},
    {"InfoIcon_svg", "Info-Icon.svg", "#FFFFFF"},
    {"LightDark_svg", "LightDark.svg", "#FFFFFF"},
    {"LoadingIcon_svg", "Loading-Icon.svg", "#FFFFFF"},
    {"LockedIcon_svg", "Locked-Icon.svg", "#FFFFFF"},
    {"UnlockedIcon_svg", "Unlocked-Icon.svg", "#FFFFFF"},
    {"MonoIcon_svg", "Mono-Icon.svg", "#FFFFFF"},
    {"OpenSansBold_ttf", "OpenSans-Bold.ttf", ""},
    {"OpenSansLight_ttf", "OpenSans-Light.ttf", ""},
    {"OpenSansRegular_ttf", "OpenSans-Regular.ttf", ""},
    {"OpenSansSemiBold_ttf", "OpenSans-SemiBold.ttf", ""},
    {"Vexa_svg", "Vexa.svg", "#FFFFFF"},
    {"PasteIcon_svg", "Paste-Icon.svg", "#FFFFFF"},
    {"PlusIcon_svg", "Plus-Icon.svg", "#757575"},
    {"PolarityIcon_svg", "Polarity-Icon.svg", "#FFFFFF"},
    {"RedoIcon_svg", "Redo-Icon.svg", "#FFFFFF"},
    {"ReferenceHeadIcon_svg", "Reference-Head-Icon.svg", "#FFFFFF"},
    {"ResetIcon_svg", "Reset-Icon.svg", "#FFFFFF"},
    {"SaveCompleteIcon_svg", "Save-Complete-Icon.svg", nullptr},
    {"SaveIcon_svg", "Save-Icon.svg", "#757575"},
    {"SonarWorksIcon_svg", "SonarWorksIcon.svg", "#FFFFFF"},
    {"TickIcon_svg", "Tick-Icon.svg", "#FFFFFF"},
    {"UndoIcon_svg", "Undo-Icon.svg", "#FFFFFF"},
};

// Files ending in ".ttf" are read from the font directory and all others from the resource
// directory, both given as build macros. The byte comparison therefore reads the same files that
// were embedded.
juce::File getSourceFile (const juce::String& fileName)
{
    return juce::File (fileName.endsWith (".ttf") ? CORVANE_CLIENT_FONT_DIR : CORVANE_CLIENT_RESOURCE_DIR)
        .getChildFile (fileName);
}

// Looks a resource up by its exact name and lets JUCE parse its bytes as an image. An unknown name
// gives null without a parse, so callers can ASSERT_NE before dereferencing.
std::unique_ptr<juce::Drawable> parse (const char* name)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (name, size);
    return data == nullptr ? nullptr : juce::Drawable::createFromImageData (data, (size_t) size);
}

TEST (EmbeddedResources, TableOfNamesFileNamesAndBytes)
{
    // This is asserted before the loop so that indexing into resources by the module's count can
    // never run past the table.
    ASSERT_EQ (BinaryData::namedResourceListSize, (int) std::size (resources));

    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const auto& resource = resources[i];
        SCOPED_TRACE (resource.name);
        EXPECT_STREQ (BinaryData::namedResourceList[i], resource.name);
        EXPECT_STREQ (BinaryData::originalFilenames[i], resource.fileName);
        EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename (resource.name), resource.fileName);

        // Size starts at -1, so a lookup that found data but never wrote the size fails the size
        // comparison below.
        int size = -1;
        const auto* data = BinaryData::getNamedResource (resource.name, size);
        ASSERT_NE (data, nullptr);

        juce::MemoryBlock fileBytes;
        ASSERT_TRUE (getSourceFile (resource.fileName).loadFileAsData (fileBytes));
        // The memcmp that follows covers the file's length, which this line expects to equal the
        // embedded size.
        EXPECT_EQ ((size_t) size, fileBytes.getSize());
        EXPECT_EQ (std::memcmp (data, fileBytes.getData(), fileBytes.getSize()), 0);
    }

    // The generated per-resource size constants must agree with the files on disk as well. This is
    // checked for one icon and one font.
    EXPECT_EQ (BinaryData::TickIcon_svgSize, (int) getSourceFile ("Tick-Icon.svg").getSize());
    EXPECT_EQ (BinaryData::OpenSansLight_ttfSize, (int) getSourceFile ("OpenSans-Light.ttf").getSize());
}

TEST (EmbeddedResources, LookupFindsOnlyExactNames)
{
    // "UJckIcon_svg" has the same 31-based string hash as "TickIcon_svg"; a lookup by hash alone
    // would answer it with the tick icon.
    const auto hash = [] (const char* s)
    {
        // The unsigned 32-bit arithmetic wraps modulo 2^32, which is the arithmetic under which
        // the two names in the comment above collide.
        juce::uint32 h = 0;
        while (*s != 0)
            h = 31 * h + (juce::uint8) *s++;
        return h;
    };
    ASSERT_EQ (hash ("UJckIcon_svg"), hash ("TickIcon_svg"));

    // Each name must miss: null, empty, the colliding name, wrong case, a trailing space, a file
    // name in place of a resource name, and a prefix of a real name.
    for (const char* name :
         {(const char*) nullptr, "", "UJckIcon_svg", "tickicon_svg", "TickIcon_svg ", "Tick-Icon.svg", "TickIcon"})
    {
        SCOPED_TRACE (name == nullptr ? "null" : name);
        // Size is preset to a nonzero value so the test shows that a miss writes zero rather than
        // leaving the value alone.
        int size = 123;
        EXPECT_EQ (BinaryData::getNamedResource (name, size), nullptr);
        EXPECT_EQ (size, 0);
        EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename (name), nullptr);
    }

    int size = 0;
    // A hit returns the generated array itself, the same pointer as the named constant, together
    // with its generated size.
    EXPECT_EQ (BinaryData::getNamedResource ("TickIcon_svg", size), BinaryData::TickIcon_svg);
    EXPECT_EQ (size, BinaryData::TickIcon_svgSize);
}

TEST (EmbeddedResources, IconsParseAndUseOnlyLiteralFillColours)
{
    for (const auto& resource : resources)
    {
        // Font rows are skipped here; only names ending in "_svg" are treated as icons.
        if (!juce::String (resource.name).endsWith ("_svg"))
            continue;

        SCOPED_TRACE (resource.name);
        int size = 0;
        const auto* data = BinaryData::getNamedResource (resource.name, size);
        ASSERT_NE (data, nullptr);
        // The embedded bytes carry no terminator that the code relies on, so the string is built
        // from the pointer and an explicit length.
        const juce::String text (juce::CharPointer_UTF8 (data), (size_t) size);
        const auto xml = juce::XmlDocument::parse (text);
        ASSERT_NE (xml, nullptr);
        EXPECT_NE (juce::Drawable::createFromSVG (*xml), nullptr);

        // The same icon is parsed by a second route, from raw image data instead of XML. Both
        // routes must succeed and give a drawable with nonempty bounds.
        const auto drawable = parse (resource.name);
        ASSERT_NE (drawable, nullptr);
        EXPECT_FALSE (drawable->getDrawableBounds().isEmpty());

        // Each of these would let text, gradients or CSS decide a colour instead of a literal fill
        // attribute, so any occurrence fails the icon.
        for (const auto* forbidden : {"<text", "Gradient", "style=", "currentColor", "<style"})
            EXPECT_FALSE (text.contains (forbidden)) << forbidden;

        if (resource.colours == nullptr)
            continue;

        const auto allowed = juce::StringArray::fromTokens (resource.colours, " ", {});
        juce::StringArray used;

        // Only direct children of the root element named "path" are read. A path without a fill
        // adds an empty string, which then cannot match the allowed set.
        for (auto* path = xml->getChildByName ("path"); path != nullptr;
             path = path->getNextElementWithTagName ("path"))
            used.addIfNotAlreadyThere (path->getStringAttribute ("fill"));

        // Both lists are sorted, so order does not matter. Because used holds no duplicates, every
        // listed colour must appear at least once and no other may appear; "#F1F1F1 #141414" needs
        // exactly those two.
        used.sort (true);
        auto expected = allowed;
        expected.sort (true);
        EXPECT_EQ (used, expected);
    }
}

TEST (EmbeddedResources, OutlinesTheLookAndFeelMeasures)
{
    // The listening-position figure is fitted into a box twice as tall as wide.
    const auto head = parse ("ReferenceHeadIcon_svg");
    ASSERT_NE (head, nullptr);
    // The outline's bounds, not the drawable's, are measured, so only filled geometry counts
    // toward the taller-than-wide check.
    const auto headBounds = head->getOutlineAsPath().getBounds();
    EXPECT_GT (headBounds.getHeight(), headBounds.getWidth());

    const auto tick = parse ("TickIcon_svg");
    ASSERT_NE (tick, nullptr);
    EXPECT_FALSE (tick->getOutlineAsPath().isEmpty());
}

TEST (EmbeddedResources, EveryFontMakesATypeface)
{
    // These are the style names JUCE reports, note "Semibold". The loop compares them ignoring
    // case, but the singleton checks below compare them exactly.
    const std::pair<const char*, const char*> fonts[] = {{"OpenSansBold_ttf", "Bold"},
                                                         {"OpenSansLight_ttf", "Light"},
                                                         {"OpenSansRegular_ttf", "Regular"},
                                                         {"OpenSansSemiBold_ttf", "Semibold"}};

    for (const auto& [name, style] : fonts)
    {
        SCOPED_TRACE (name);
        int size = 0;
        const auto* data = BinaryData::getNamedResource (name, size);
        ASSERT_NE (data, nullptr);
        // The typeface is built straight from the embedded bytes, with no file involved, and must
        // report the family and the expected style.
        const auto typeface = juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
        ASSERT_NE (typeface, nullptr);
        EXPECT_EQ (typeface->getName(), "Open Sans");
        EXPECT_TRUE (typeface->getStyle().equalsIgnoreCase (style)) << typeface->getStyle();
    }

    // The shared instance's four typefaces must carry the same styles as those made directly from
    // the bytes above.
    auto* typefaces = EmbeddedTypefaces::getInstance();
    ASSERT_NE (typefaces->getBold(), nullptr);
    EXPECT_EQ (typefaces->getBold()->getStyle(), "Bold");
    EXPECT_EQ (typefaces->getSemiBold()->getStyle(), "Semibold");
    EXPECT_EQ (typefaces->getRegular()->getStyle(), "Regular");
    EXPECT_EQ (typefaces->getLight()->getStyle(), "Light");
}
} // namespace
