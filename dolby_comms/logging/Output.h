#pragma once

#include "logging/Level.h"

#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <type_traits>

namespace Dolby
{
namespace Comms_Logging
{

/** Where formatted log lines go. Every line written to an output is also written to the output
    chained after it, and so on. A line holds the output's recursive mutex from its start to its end,
    so lines of different threads never interleave; the same thread may not begin a second line inside
    the first (as a callback that logs would).

    The base class writes to a file it opens and owns; the derived classes write to the standard
    streams, a string, the system log or a callback. */
class Output
{
public:
    /** A file output: the file at the path, opened for writing. A file that cannot be opened leaves
        the output without effect. */
    explicit Output (const std::string& path);
    virtual ~Output();

    Output (const Output&) = delete;
    Output& operator= (const Output&) = delete;

    /** Begins a line on this output and every output chained after it. Fails with a runtime error
        when this thread already has a line in progress on one of them. */
    void startLine (Level level, long time, const char* loggerName);

    /** Writes one value of the line in progress to this output and every chained one. */
    template <typename T> void write (const T& value)
    {
        for (Output* output = this; output != nullptr; output = output->next)
            output->writeSelf (value);
    }

    /** Ends the line in progress and releases every output it held. */
    void endLine();

    /** Takes the output's lock with the same check as a line start, for configuration changes that
        must not cut a line of another thread in two. */
    void lockForChange();
    void unlockAfterChange();

    /** Makes the next output of the chain. The caller holds the lock of this output. */
    void setNext (Output* nextOutput) { next = nextOutput; }
    Output* getNext() const { return next; }

protected:
    /** For the outputs that write to a stream they do not own, or to one of their own. */
    explicit Output (std::ostream* stream);

    virtual void startLineSelf (Level level, long time, const char* loggerName);
    virtual void endLineSelf();

    std::ostream& stream() { return *out; }

private:
    template <typename T> void writeSelf (const T& value)
    {
        if constexpr (std::is_same_v<T, bool>)
            *out << (value ? "true" : "false");
        else
            *out << value;
    }

    void lockChecked();
    void release();

    std::recursive_mutex mutex;
    bool lineInProgress = false;
    std::unique_ptr<std::ostream> ownedStream;
    std::ostream* out;
    Output* next = nullptr;
};

} // namespace Comms_Logging
} // namespace Dolby
