#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace corvane::test::RendererBytes
{
/** Byte builders for scripted renderer answers, written from the wire tables and independent of the
    library's writer: big-endian words, four-character types, padded strings and whole frames. */

/** Four bytes, most significant first. */
std::string u32 (std::uint32_t value);

/** A u32 length, the bytes, zero padding to a multiple of four (strings and blobs alike). */
std::string padded (const std::string& bytes);

/** A frame: the length word (counting itself), the four-character type, the fields. */
std::string frame (const std::string& type, const std::string& fields = {});

/** Bytes from a text of hexadecimal pairs; spaces are ignored. */
std::string hex (const std::string& text);

/** The big-endian word at the offset. */
std::uint32_t wordAt (const std::string& bytes, std::size_t offset);

/** The item 8 blob of two layouts "5.1" and "7.1.4", active layout 1, switchable: 143 bytes. */
std::string layoutBlob();

/** An item 8 blob built the same way from any names, active index and switch flag. */
std::string layoutBlob (const std::vector<std::string>& names, std::int32_t active, bool switchable);

/** An item list with one entry: item id, count 1, channel, the blob. */
std::string singleEntryList (std::uint32_t itemId, std::uint32_t channel, const std::string& blob);
} // namespace corvane::test::RendererBytes
