/*
 * Returns the writer program's path straight from the CORVANE_STATE_FILE_WRITER macro.
 */
#include "testing/statefile/StateFileWriterProcess.h"

namespace corvane::test
{
juce::File getStateFileWriterExecutable()
{
    return juce::File (CORVANE_STATE_FILE_WRITER);
}
} // namespace corvane::test
