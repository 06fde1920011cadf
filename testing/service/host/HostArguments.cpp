#include "HostArguments.h"

#include "HostReply.h"

namespace corvane::test
{
namespace
{
bool isHexText (const juce::String& text, int maxDigits)
{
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
        if (!arguments.command.isEmpty() && (rest.startsWithChar ('{') || rest.startsWithChar ('[')))
        {
            arguments.words.add (rest);
            break;
        }

        const auto space = rest.indexOfChar (' ');
        const auto word = space < 0 ? rest : rest.substring (0, space);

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

    if (!isHexText (text, 8))
        throw HostCommandError ("argument " + juce::String (index + 1) +
                                " is not a hexadecimal number: " + words[index]);

    return (juce::uint32) text.getHexValue64();
}

juce::uint16 HostArguments::hex16 (int index) const
{
    const auto value = hex (index);

    if (value > 0xFFFF)
        throw HostCommandError ("argument " + juce::String (index + 1) + " is over 16 bits: " + words[index]);

    return (juce::uint16) value;
}

juce::int64 HostArguments::integer (int index) const
{
    const auto text = word (index);

    if (text.startsWithIgnoreCase ("0x") && isHexText (text.substring (2), 16))
        return text.substring (2).getHexValue64();

    const auto digits = text.startsWithChar ('-') ? text.substring (1) : text;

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

juce::StringPairArray HostArguments::pairs (int index) const
{
    juce::StringPairArray found;

    for (int i = index; i < words.size(); ++i)
    {
        const auto& text = words[i];
        const auto equals = text.indexOfChar ('=');

        if (equals <= 0 || equals == text.length() - 1)
            throw HostCommandError ("argument " + juce::String (i + 1) + " is not key=value: " + text);

        found.set (text.substring (0, equals), text.substring (equals + 1));
    }

    return found;
}
} // namespace corvane::test
