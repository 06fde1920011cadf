#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The four Open Sans typefaces of the client, made from the embedded font bytes on first use and
    shared by every look-and-feel object until JUCE shuts down. */
class EmbeddedTypefaces : private juce::DeletedAtShutdown
{
public:
    ~EmbeddedTypefaces() override;

    juce::Typeface::Ptr getBold() const { return bold; }
    juce::Typeface::Ptr getSemiBold() const { return semiBold; }
    juce::Typeface::Ptr getRegular() const { return regular; }
    juce::Typeface::Ptr getLight() const { return light; }

    /** The typeface a font is drawn with: Bold for a bold font, SemiBold for the typeface style
        "SemiBold" written exactly so, Light for "light" in any case, else Regular. */
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) const;

    JUCE_DECLARE_SINGLETON (EmbeddedTypefaces, false)

private:
    EmbeddedTypefaces();

    juce::Typeface::Ptr bold, semiBold, regular, light;

    JUCE_DECLARE_NON_COPYABLE (EmbeddedTypefaces)
};
