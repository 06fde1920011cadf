/*
 * Builds the four typefaces from the embedded font bytes once, in the singleton's constructor, and
 * maps each font to one of them by its bold flag and style name.
 */
#include "EmbeddedTypefaces.h"

#include "BinaryData.h"

JUCE_IMPLEMENT_SINGLETON (EmbeddedTypefaces)

namespace
{
juce::Typeface::Ptr createTypeface (const char* data, int size, const char* name)
{
    auto typeface = juce::Typeface::createSystemTypefaceFor (data, (size_t) size);

    // A failed load is logged and the null pointer is kept, so a getter can return null.
    if (typeface == nullptr)
        juce::Logger::writeToLog (juce::String ("Embedded font ") + name + " could not be loaded");

    return typeface;
}
} // namespace

EmbeddedTypefaces::EmbeddedTypefaces()
    : bold (createTypeface (BinaryData::OpenSansBold_ttf, BinaryData::OpenSansBold_ttfSize, "Bold"))
    , semiBold (createTypeface (BinaryData::OpenSansSemiBold_ttf, BinaryData::OpenSansSemiBold_ttfSize, "SemiBold"))
    , regular (createTypeface (BinaryData::OpenSansRegular_ttf, BinaryData::OpenSansRegular_ttfSize, "Regular"))
    , light (createTypeface (BinaryData::OpenSansLight_ttf, BinaryData::OpenSansLight_ttfSize, "Light"))
{
}

EmbeddedTypefaces::~EmbeddedTypefaces()
{
    // Clearing the instance lets a later getInstance build a new object rather than return the
    // deleted one.
    clearSingletonInstance();
}

juce::Typeface::Ptr EmbeddedTypefaces::getTypefaceForFont (const juce::Font& font) const
{
    // The bold flag takes precedence over any style name.
    if (font.isBold())
        return bold;

    const auto style = font.getTypefaceStyle();

    if (style == "SemiBold")
        return semiBold;

    if (style.equalsIgnoreCase ("light"))
        return light;

    return regular;
}
