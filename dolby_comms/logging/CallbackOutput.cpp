/*
 * Records the level, time and logger name when a line starts, then, when it ends, takes the text
 * buffered by StrOutput and passes all of it to the callback.
 */
#include "logging/CallbackOutput.h"

namespace Dolby
{
namespace Comms_Logging
{

void CallbackOutput::setCallback (std::unique_ptr<Callback> newCallback)
{
    // The callback is swapped between lockForChange and unlockAfterChange, so a line being written
    // never sees it change.
    lockForChange();
    callback = std::move (newCallback);
    unlockAfterChange();
}

void CallbackOutput::startLineSelf (Level level, long time, const char* loggerName)
{
    lineLevel = level;
    lineTime = time;
    lineLogger = loggerName;
}

void CallbackOutput::endLineSelf()
{
    // The text is taken even when there is no callback, so dropped values do not carry into the
    // next line.
    const std::string text = takeUnlocked();
    if (callback != nullptr)
        callback->log (lineLevel, lineTime, lineLogger.c_str(), text.c_str());
}

} // namespace Comms_Logging
} // namespace Dolby
