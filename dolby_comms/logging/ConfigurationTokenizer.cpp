/*
 * Turns a character stream into configuration tokens, one line at a time: next() hands out queued
 * tokens and refills the queue from readLine() when it runs dry. The block-comment flag and the
 * ended flag persist between lines, so a comment can span lines and an over-long line stops all
 * further reading.
 */
#include "logging/ConfigurationTokenizer.h"

#include <iostream>

namespace Dolby
{
namespace Comms_Logging
{

ConfigurationTokenizer::ConfigurationTokenizer (std::istream& source)
    : input (source)
{
}

bool ConfigurationTokenizer::next (std::string& token)
{
    // Loops because a blank or comment-only line yields no tokens; only the end of input or an
    // over-long line ends the loop.
    while (pending.empty())
        if (!readLine())
            return false;
    token = std::move (pending.front());
    pending.pop_front();
    return true;
}

bool ConfigurationTokenizer::readLine()
{
    std::string line;
    // Once ended is set, every later call returns false without touching the stream.
    if (ended || !std::getline (input, line))
        return false;
    ++lineNumber;
    if (line.size() > maxLineLength)
    {
        // Nothing after this line is read: say so, or the settings below it would vanish unnoticed.
        std::cerr << "logging configuration line " << lineNumber << " is longer than " << maxLineLength
                  << " characters; reading stops there" << std::endl;
        ended = true;
        return false;
    }

    std::string word;
    // Pushes the word built so far, if any, at each separator; for example "level:DEBUG" gives
    // "level", ":", "DEBUG".
    auto endWord = [this, &word]
    {
        if (!word.empty())
            pending.push_back (std::move (word));
        word.clear();
    };
    for (std::size_t i = 0; i < line.size(); ++i)
    {
        const char c = line[i];
        // A slash not followed by a slash or star, including one at the end of the line, stays
        // part of a word, as in /tmp/client.log.
        const char following = i + 1 < line.size() ? line[i + 1] : '\0';
        if (inBlockComment)
        {
            if (c == '*' && following == '/')
            {
                inBlockComment = false;
                // Skips the closing slash; text right after the comment starts a new word.
                ++i;
            }
            continue;
        }
        if (c == '/' && following == '/')
            break;
        if (c == '/' && following == '*')
        {
            endWord();
            inBlockComment = true;
            ++i;
        }
        else if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
        {
            endWord();
        }
        else if (c == ':' || c == '{' || c == '}')
        {
            endWord();
            pending.emplace_back (1, c);
        }
        else
        {
            word += c;
        }
    }
    endWord();
    return true;
}

} // namespace Comms_Logging
} // namespace Dolby
