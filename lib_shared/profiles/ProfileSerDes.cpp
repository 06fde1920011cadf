/*
 * Stores a profile ValueTree as indented JSON text, optionally encrypted, and reads it back.
 * serialise renders the tree, encrypts it when asked and hands the bytes to FileReplacer. It logs
 * and returns false when the text is empty, encryption fails or the write fails. deserialise reads
 * the file and either decrypts it or checks it is UTF-8, then parses the JSON as a tree of
 * rootType. The overloads without a key use ProfileKey::get.
 */
#include "profiles/ProfileSerDes.h"

#include "corvane_text/ExternalText.h"
#include "profiles/ProfileDecryptor.h"
#include "profiles/ProfileEncryptor.h"
#include "profiles/ProfileFileReader.h"
#include "profiles/ProfileKey.h"
#include "profiles/ValueTreeJson.h"
#include "state/FileReplacer.h"

#include <new>

namespace shared
{
namespace
{
constexpr int jsonDecimalPlaces = 16;
constexpr int jsonIndent = 4;

/** A plain profile file's text: its bytes, less a UTF-8 byte-order mark, when they are UTF-8;
    else "" (logged), which no profile parses from. */
juce::String plainText (const juce::MemoryBlock& bytes)
{
    const auto* data = static_cast<const juce::uint8*> (bytes.getData());
    // A leading byte-order mark is skipped so the JSON parser sees the text from its first real
    // character.
    const auto mark = ExternalText::byteOrderMarkLength (data, bytes.getSize());
    return ExternalText::refuseInvalid (data + mark, bytes.getSize() - mark, "a profile file")
        .value_or (juce::String());
}
} // namespace

bool ProfileSerDes::serialise (const juce::ValueTree& tree, bool encrypted, const juce::File& file)
{
    return serialise (tree, encrypted, file, ProfileKey::get());
}

bool ProfileSerDes::serialise (const juce::ValueTree& tree, bool encrypted, const juce::File& file,
                               const std::vector<unsigned char>& key)
{
    const auto text = ValueTreeHelpers::toJsonString (tree, jsonDecimalPlaces, jsonIndent);

    // Returning before FileReplacer leaves any existing file untouched.
    if (text.isEmpty())
    {
        juce::Logger::writeToLog ("Profile not written, nothing to write: " + file.getFullPathName());
        return false;
    }

    auto written = juce::Result::ok();

    if (encrypted)
    {
        const auto data = ProfileEncryptor::encryptData (reinterpret_cast<const unsigned char*> (text.toRawUTF8()),
                                                         text.getNumBytesAsUTF8(), key);

        // An empty encryptor result counts as failure, so no empty file replaces a good one.
        if (data.isEmpty())
        {
            juce::Logger::writeToLog ("Profile not written, encryption failed: " + file.getFullPathName());
            return false;
        }

        written = FileReplacer::replaceWithData (file, data.getData(), data.getSize());
    }
    else
    {
        // Plain profiles are written with CRLF line endings.
        written = FileReplacer::replaceWithText (file, text, "\r\n");
    }

    if (written.failed())
        juce::Logger::writeToLog ("Could not write profile file " + file.getFullPathName() + ": " +
                                  written.getErrorMessage());

    return written.wasOk();
}

juce::ValueTree ProfileSerDes::deserialise (const juce::File& file, bool encrypted, const juce::Identifier& rootType)
{
    return deserialise (file, encrypted, rootType, ProfileKey::get());
}

juce::ValueTree ProfileSerDes::deserialise (const juce::File& file, bool encrypted, const juce::Identifier& rootType,
                                            const std::vector<unsigned char>& key)
{
    try
    {
        const auto data = ProfileFileReader::read (file);

        // A file that could not be read gives an invalid tree, the same as a parse failure.
        if (!data.has_value())
            return {};

        // A decryption or UTF-8 failure is not caught here; its text goes to the parser as it is.
        const auto text = encrypted ? ProfileDecryptor::decryptData (*data, key) : plainText (*data);

        return ValueTreeHelpers::fromJsonString (text, rootType);
    }
    catch (const std::bad_alloc&)
    {
        juce::Logger::writeToLog ("Not enough memory to read profile file " + file.getFullPathName());
        return {};
    }
}
} // namespace shared
