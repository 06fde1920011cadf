/*
 * Forwards to BoundedFileReader with the kind's size limit and a label such as "profile file" for
 * its log lines.
 */
#include "profiles/ProfileFileReader.h"

#include "state/BoundedFileReader.h"

namespace shared
{
std::optional<juce::MemoryBlock> ProfileFileReader::read (const juce::File& file, const Kind& kind)
{
    return BoundedFileReader::read (file, kind.maximumSize, kind.noun + " file");
}
} // namespace shared
