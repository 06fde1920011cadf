#pragma once

#include "logging/Callback.h"
#include "logging/StrOutput.h"

#include <memory>
#include <string>

namespace Dolby
{
namespace Comms_Logging
{

/** The output "CALLBACK": collects only the values of a line and passes them, with level, time and
    logger name, to its Callback. Without a callback the values are dropped. */
class CallbackOutput : public StrOutput
{
public:
    /** Replaces (and deletes) the previous callback; waits for a line of another thread to end. */
    void setCallback (std::unique_ptr<Callback> newCallback);

protected:
    void startLineSelf (Level level, long time, const char* loggerName) override;
    void endLineSelf() override;

private:
    std::unique_ptr<Callback> callback;
    Level lineLevel = NONE;
    long lineTime = 0;
    std::string lineLogger;
};

} // namespace Comms_Logging
} // namespace Dolby
