#pragma once

#include <juce_core/juce_core.h>

/* Conversions of a few framework types to and from juce::var, so that they can be stored as
   tree properties through juce::CachedValue and friends. */
namespace juce
{
/** A Uuid as its 32-digit hexadecimal text. */
template <> struct VariantConverter<Uuid>
{
    static Uuid fromVar (const var& v) { return Uuid (v.toString()); }
    static var toVar (const Uuid& uuid) { return uuid.toString(); }
};

/** A URL as its text, parameters included. */
template <> struct VariantConverter<URL>
{
    static URL fromVar (const var& v) { return URL (v.toString()); }
    static var toVar (const URL& url) { return url.toString (true); }
};

/** An XML element as XML text; text that does not parse gives an empty element named
    "invalid". */
template <> struct VariantConverter<XmlElement>
{
    static XmlElement fromVar (const var& v)
    {
        if (auto parsed = XmlDocument::parse (v.toString()))
            return *parsed;

        return XmlElement ("invalid");
    }

    static var toVar (const XmlElement& element) { return element.toString(); }
};

/** An Identifier as its text. */
template <> struct VariantConverter<Identifier>
{
    static Identifier fromVar (const var& v) { return Identifier (v.toString()); }
    static var toVar (const Identifier& identifier) { return identifier.toString(); }
};
} // namespace juce
