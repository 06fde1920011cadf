#pragma once

#include <deque>
#include <istream>
#include <string>

namespace Dolby
{
namespace Comms_Logging
{

/** Splits a logging configuration file into tokens: words separated by spaces, tabs, carriage
    returns and newlines, and ":", "{" and "}" as tokens of their own. A double slash comments out the
    rest of a line; a slash and a star open a comment that a star and a slash close, across lines. The file is read line
   by line; a line longer than 255 characters ends the reading as the end of the file would. */
class ConfigurationTokenizer
{
public:
    static constexpr std::size_t maxLineLength = 255;

    explicit ConfigurationTokenizer (std::istream& input);

    /** The next token; false at the end of the reading. */
    bool next (std::string& token);

    /** Whether the reading ended inside a comment that was opened and never closed. */
    bool inComment() const { return inBlockComment; }

private:
    /** Reads the next line's tokens; false at the end of the reading. */
    bool readLine();

    std::istream& input;
    std::deque<std::string> pending;
    bool inBlockComment = false;
    bool ended = false;
    int lineNumber = 0;
};

} // namespace Comms_Logging
} // namespace Dolby
