#pragma once

#include <istream>
#include <string>
#include <vector>

namespace Dolby
{
namespace Comms_Logging
{

class ConfigurationTokenizer;

/** Applies a logging configuration file, each setting as it is read:

        loggers {
            DEFAULT { level : WARN  output : STDERR }
            comms_client { level : DEBUG  output : /tmp/client.log }
            comms_mdns { level : DEFAULT }
        }
        chains { STDERR : SYSLOG }

    Misplaced tokens and unknown keys are reported on standard error; a stray "{" or "}" or an
    unknown group ends the reading there. A comment or group still open at the end of the file and an
    unknown level name fail with a runtime error. */
class ConfigurationReader
{
public:
    void read (std::istream& input);

private:
    enum class State
    {
        top,
        groupName,
        loggers,
        loggerName,
        logger,
        key,
        value,
        chains,
        chainFrom,
        chainTo
    };

    /** Handles one token; false when the reading stops. */
    bool handle (const std::string& token);
    bool handleWord (const std::string& word);
    bool handleOpen();
    bool handleClose();

    void applyLoggerSetting (const std::string& value);

    State state = State::top;
    std::vector<std::string> openGroups;
    std::string pendingWord;
    std::string loggerName;
};

} // namespace Comms_Logging
} // namespace Dolby
