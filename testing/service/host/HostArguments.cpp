/*
 * Splits a host request line into a command name and its argument words, then converts single
 * words on demand into numbers, bytes, JSON or key=value pairs. parse is the only code that fills
 * the command and the words. Every indexed accessor except pairs reads through word(), so a
 * missing argument always gives the same error. Each bad input throws HostCommandError with the
 * argument's 1-based number, and HostCommandTable::run turns it into an error reply.
 */
#include "HostArguments.h"

#include "HostReply.h"

namespace corvane::test
{
namespace
{
bool isHexText (const juce::String& text, int maxDigits)
{
    // Rejects empty text, so a bare "0x" is refused once its prefix is stripped.
    return text.isNotEmpty() && text.length() <= maxDigits && text.containsOnly ("0123456789abcdefABCDEF");
}

juce::String withoutHexPrefix (const juce::String& text)
{
    return text.startsWithIgnoreCase ("0x") ? text.substring (2) : text;
}
} // namespace

HostArguments HostArguments::parse (const juce::String& line)
{
    HostArguments arguments;
    auto rest = line;

    while (rest.isNotEmpty())
    {
        // The command itself never starts the JSON argument. After the command, "meters 205 1 [1,
        // 2]" gives the words "205", "1" and "[1, 2]", with the spaces kept inside the last one.
        if (!arguments.command.isEmpty() && (rest.startsWithChar ('{') || rest.startsWithChar ('[')))
        {
            arguments.words.add (rest);
            break;
        }

        const auto space = rest.indexOfChar (' ');
        const auto word = space < 0 ? rest : rest.substring (0, space);

        // A word is empty when the rest starts with a space, which happens with a leading space or
        // with two spaces in a row.
        if (word.isEmpty())
            throw HostCommandError ("empty word: words are separated by single spaces");

        if (arguments.command.isEmpty())
            arguments.command = word;
        else
            arguments.words.add (word);

        if (space < 0)
            break;

        rest = rest.substring (space + 1);

        if (rest.isEmpty())
            throw HostCommandError ("empty word at the end of the line");
    }

    // This is reached only for an empty line, because a first word is never empty.
    if (arguments.command.isEmpty())
        throw HostCommandError ("empty request");

    return arguments;
}

juce::String HostArguments::word (int index) const
{
    if (!has (index))
        throw HostCommandError ("argument " + juce::String (index + 1) + " is missing");

    return words[index];
}

juce::uint32 HostArguments::hex (int index) const
{
    const auto text = withoutHexPrefix (word (index));

    // The cap of 8 digits keeps the value within 32 bits, so the cast below loses nothing. The
    // error message shows the word as written, with its prefix.
    if (!isHexText (text, 8))
        throw HostCommandError ("argument " + juce::String (index + 1) +
                                " is not a hexadecimal number: " + words[index]);

    return (juce::uint32) text.getHexValue64();
}

juce::uint16 HostArguments::hex16 (int index) const
{
    const auto value = hex (index);

    // For example, "10000" is 0x10000 and is refused, while "FFFF" passes.
    if (value > 0xFFFF)
        throw HostCommandError ("argument " + juce::String (index + 1) + " is over 16 bits: " + words[index]);

    return (juce::uint16) value;
}

juce::int64 HostArguments::integer (int index) const
{
    const auto text = word (index);

    // Text with "0x" but no valid hex digits falls through to the decimal check, which then
    // refuses it because of the 'x'.
    if (text.startsWithIgnoreCase ("0x") && isHexText (text.substring (2), 16))
        return text.substring (2).getHexValue64();

    const auto digits = text.startsWithChar ('-') ? text.substring (1) : text;

    // The cap of 18 digits keeps every accepted decimal below 10^18, well inside the int64 range,
    // so getLargeIntValue cannot overflow.
    if (digits.isEmpty() || digits.length() > 18 || !digits.containsOnly ("0123456789"))
        throw HostCommandError ("argument " + juce::String (index + 1) + " is not an integer: " + text);

    return text.getLargeIntValue();
}

juce::var HostArguments::json (int index) const
{
    juce::var value;
    const auto result = juce::JSON::parse (word (index), value);

    if (result.failed())
        throw HostCommandError ("argument " + juce::String (index + 1) + " is not JSON: " + result.getErrorMessage());

    return value;
}

std::vector<uint8_t> HostArguments::bytes (int index) const
{
    const auto text = word (index);

    // No "0x" prefix is accepted here, and an odd length is refused. For example, "0a1b" gives
    // {0x0a, 0x1b}.
    if (text.length() % 2 != 0 || !text.containsOnly ("0123456789abcdefABCDEF"))
        throw HostCommandError ("argument " + juce::String (index + 1) + " is not hexadecimal bytes: " + text);

    std::vector<uint8_t> found;

    for (int i = 0; i < text.length(); i += 2)
        found.push_back ((uint8_t) text.substring (i, i + 2).getHexValue32());

    return found;
}

std::vector<juce::int64> HostArguments::integers (int index, juce::int64 minimum, juce::int64 maximum) const
{
    const auto value = json (index);
    const auto* array = value.getArray();

    if (array == nullptr)
        throw HostCommandError ("argument " + juce::String (index + 1) + " is not a JSON array");

    std::vector<juce::int64> found;

    for (const auto& element : *array)
    {
        // Only JSON integers pass. 1.5, or "1" written as a string, is refused even when it lies
        // within the bounds, which are inclusive.
        if (!(element.isInt() || element.isInt64()) || (juce::int64) element < minimum ||
            (juce::int64) element > maximum)
            throw HostCommandError ("argument " + juce::String (index + 1) + ": " + element.toString() +
                                    " is not an integer from " + juce::String (minimum) + " to " +
                                    juce::String (maximum));

        found.push_back ((juce::int64) element);
    }

    return found;
}

juce::String HostArguments::rest (int index) const
{
    // This call is made only for its throw when the index is missing; its value is unused.
    word (index);
    // Joining with single spaces gives back the original text, because parse accepted no other
    // separator.
    return juce::StringArray (words.strings.begin() + index, words.size() - index).joinIntoString (" ");
}

juce::StringPairArray HostArguments::pairs (int index) const
{
    juce::StringPairArray found;

    for (int i = index; i < words.size(); ++i)
    {
        const auto& text = words[i];
        const auto equals = text.indexOfChar ('=');

        // A position of -1 (no '=') or 0 (empty key) is refused, and so is '=' as the last
        // character (empty value). "a=b=c" splits at the first '=', giving key "a" and value
        // "b=c". An index past the end gives an empty set without throwing.
        if (equals <= 0 || equals == text.length() - 1)
            throw HostCommandError ("argument " + juce::String (i + 1) + " is not key=value: " + text);

        // StringPairArray::set replaces an existing key, so with a repeated key the later pair
        // wins.
        found.set (text.substring (0, equals), text.substring (equals + 1));
    }

    return found;
}
} // namespace corvane::test
