/*
 * Builds the big-endian byte strings that scripted renderer answers are made of, and reads words
 * back out of them. u32 and wordAt are inverses; padded and frame wrap payloads with length words.
 * The layoutBlob pair assemble tagged key and value blobs, which singleEntryList places into a
 * one-entry item list.
 */
#include "testing/renderer/RendererBytes.h"

#include <stdexcept>

namespace corvane::test::RendererBytes
{
std::string u32 (std::uint32_t value)
{
    std::string bytes (4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<std::size_t> (i)] = static_cast<char> ((value >> (24 - 8 * i)) & 0xFF);
    return bytes;
}

std::string padded (const std::string& bytes)
{
    // After the length word, pads to a multiple of four: a 5-byte string gets 3 zero bytes, a
    // 4-byte one none.
    return u32 (static_cast<std::uint32_t> (bytes.size())) + bytes + std::string ((4 - bytes.size() % 4) % 4, '\0');
}

std::string frame (const std::string& type, const std::string& fields)
{
    if (type.size() != 4)
        throw std::invalid_argument ("a message type has four characters");
    // The length counts the length word and the type, so empty fields give a length of 8.
    return u32 (static_cast<std::uint32_t> (8 + fields.size())) + type + fields;
}

std::string hex (const std::string& text)
{
    std::string bytes;
    std::string pair;
    for (const char c : text)
    {
        if (c == ' ' || c == '\n')
            continue;
        pair += c;
        if (pair.size() == 2)
        {
            // An odd trailing digit is dropped; a pair that is not hexadecimal makes stoi throw.
            bytes += static_cast<char> (std::stoi (pair, nullptr, 16));
            pair.clear();
        }
    }
    return bytes;
}

std::uint32_t wordAt (const std::string& bytes, std::size_t offset)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char> (bytes.at (offset + i));
    return value;
}

std::string layoutBlob()
{
    // Element by element as the blob table lists them: tag, big-endian length or value, bytes.
    return hex ("6B 00000017") + "MonitoringSpeakerLayout"                //
           + hex ("6B 00000010") + "availableLayouts"                     //
           + hex ("6B 00000004") + "size" + hex ("75 00000002")           //
           + hex ("6B 00000004") + "elem" + hex ("73 00000003") + "5.1"   //
           + hex ("6B 00000004") + "elem" + hex ("73 00000005") + "7.1.4" //
           + hex ("6B 0000000C") + "activeLayout" + hex ("69 00000001")   //
           + hex ("6B 0000000C") + "isSwitchable" + hex ("62 00000001");
}

std::string layoutBlob (const std::vector<std::string>& names, std::int32_t active, bool switchable)
{
    // Each key element is the tag 'k', a length word and the name's bytes, with no padding.
    const auto key = [] (const std::string& name)
    { return "k" + u32 (static_cast<std::uint32_t> (name.size())) + name; };
    std::string blob = key ("MonitoringSpeakerLayout") + key ("availableLayouts") + key ("size") + "u" +
                       u32 (static_cast<std::uint32_t> (names.size()));
    for (const auto& name : names)
        blob += key ("elem") + "s" + u32 (static_cast<std::uint32_t> (name.size())) + name;
    // A negative active index is written in two's complement through the cast, e.g. -1 as FF FF FF
    // FF.
    return blob + key ("activeLayout") + "i" + u32 (static_cast<std::uint32_t> (active)) + key ("isSwitchable") + "b" +
           u32 (switchable ? 1u : 0u);
}

std::string singleEntryList (std::uint32_t itemId, std::uint32_t channel, const std::string& blob)
{
    // The blob keeps its own length word and padding, so it ends on a four-byte boundary.
    return u32 (itemId) + u32 (1) + u32 (channel) + padded (blob);
}
} // namespace corvane::test::RendererBytes
