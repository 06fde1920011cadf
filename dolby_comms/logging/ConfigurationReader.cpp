/*
 * Reads a logging configuration as tokens through a state machine. Top-level "loggers" and
 * "chains" groups hold named logger blocks of key : value pairs, or from : to pairs. Each
 * completed pair is applied through Configurator at once, so settings read before a failure stay
 * in effect. read stops without throwing at the first token a handler rejects, after a message on
 * standard error, and throws only for a comment or group left open at the end.
 */
#include "logging/ConfigurationReader.h"

#include "logging/ConfigurationTokenizer.h"
#include "logging/Configurator.h"

#include <iostream>
#include <stdexcept>

namespace Dolby
{
namespace Comms_Logging
{

namespace
{
const char* const defaultName = "DEFAULT";

Level parseLevel (const std::string& name)
{
    // Names must match exactly in upper case; anything else, "DEFAULT" included, throws.
    static const std::pair<const char*, Level> levels[] = {{"FATAL", FATAL}, {"ERROR", ERROR},       {"WARN", WARN},
                                                           {"INFO", INFO},   {"DEBUG", DEBUG_LEVEL}, {"TRACE", TRACE}};
    for (const auto& [levelName, level] : levels)
        if (name == levelName)
            return level;
    throw std::runtime_error ("invalid level");
}
} // namespace

void ConfigurationReader::read (std::istream& input)
{
    ConfigurationTokenizer tokenizer (input);
    std::string token;
    while (tokenizer.next (token))
        if (!handle (token))
            return;

    // These checks run only when the tokens run out, never after a rejected token.
    if (tokenizer.inComment())
        throw std::runtime_error ("Comment not terminated at end of file");
    if (!openGroups.empty())
        throw std::runtime_error ("Group " + openGroups.back() + " not closed at end of file");
}

bool ConfigurationReader::handle (const std::string& token)
{
    if (token == "{")
        return handleOpen();
    if (token == "}")
        return handleClose();
    if (token != ":")
        return handleWord (token);

    // A colon moves a key to its value, or a chain source to its target; anywhere else it is
    // reported and reading goes on.
    switch (state)
    {
        case State::key:
            state = State::value;
            break;
        case State::chainFrom:
            state = State::chainTo;
            break;
        default:
            std::cerr << "unexpected :" << std::endl;
            break;
    }
    return true;
}

bool ConfigurationReader::handleWord (const std::string& word)
{
    switch (state)
    {
        case State::top:
        case State::groupName:
            // A group name without its "{" is dropped; the next word names the group.
            if (word != "loggers" && word != "chains")
            {
                std::cerr << "expected loggers or chains, got: " << word << std::endl;
                return false;
            }
            pendingWord = word;
            state = State::groupName;
            return true;
        case State::loggers:
        // A second word replaces the first, so "a b {" opens logger b.
        case State::loggerName:
            pendingWord = word;
            state = State::loggerName;
            return true;
        case State::logger:
        case State::key:
            pendingWord = word;
            state = State::key;
            return true;
        case State::value:
            state = State::logger;
            // Example: "level : DEBUG" in logger "net" ends here as Configurator::setLevel ("net",
            // DEBUG_LEVEL), and the next word starts a new key.
            applyLoggerSetting (word);
            return true;
        case State::chains:
        case State::chainFrom:
            pendingWord = word;
            state = State::chainFrom;
            return true;
        case State::chainTo:
            state = State::chains;
            // Example: "a : b" in chains calls Configurator::chain ("a", "b").
            Configurator::chain (pendingWord.c_str(), word.c_str());
            return true;
    }
    return true;
}

bool ConfigurationReader::handleOpen()
{
    switch (state)
    {
        case State::groupName:
            openGroups.push_back (pendingWord);
            state = pendingWord == "loggers" ? State::loggers : State::chains;
            return true;
        case State::loggerName:
            openGroups.push_back (pendingWord);
            loggerName = pendingWord;
            state = State::logger;
            return true;
        default:
            // Blocks nest only as loggers, then a logger; "{" inside chains or inside a logger is
            // rejected.
            std::cerr << "unexpected {" << std::endl;
            return false;
    }
}

bool ConfigurationReader::handleClose()
{
    switch (state)
    {
        case State::loggers:
        case State::loggerName:
        case State::chains:
        case State::chainFrom:
            // From these states "}" closes the whole group; from logger or key it closes only the
            // logger block and drops any pending key.
            state = State::top;
            break;
        case State::logger:
        case State::key:
            state = State::loggers;
            break;
        default:
            std::cerr << "unexpected }" << std::endl;
            return false;
    }
    // Each state accepted above is reached only after a "{" that pushed a name, so the stack is
    // not empty here.
    openGroups.pop_back();
    return true;
}

void ConfigurationReader::applyLoggerSetting (const std::string& value)
{
    const std::string& key = pendingWord;
    // The settings of the logger "DEFAULT" set the defaults; for any other logger, the value
    // "DEFAULT" makes it follow the default.
    const bool forDefault = loggerName == defaultName;
    if (key == "level")
    {
        if (!forDefault && value == defaultName)
            Configurator::useDefaultLevel (loggerName.c_str());
        else if (forDefault)
            Configurator::setDefaultLevel (parseLevel (value));
        else
            Configurator::setLevel (loggerName.c_str(), parseLevel (value));
    }
    else if (key == "output")
    {
        if (!forDefault && value == defaultName)
            Configurator::useDefaultOutput (loggerName.c_str());
        else if (forDefault)
            Configurator::setDefaultOutput (value.c_str());
        else
            Configurator::setOutput (loggerName.c_str(), value.c_str());
    }
    else
    {
        // An unknown key is reported, and reading goes on.
        std::cerr << "unexpected key " << key << std::endl;
    }
}

} // namespace Comms_Logging
} // namespace Dolby
