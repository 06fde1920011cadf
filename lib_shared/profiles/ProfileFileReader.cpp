#include "profiles/ProfileFileReader.h"

#include "state/BoundedFileReader.h"

namespace shared
{
std::optional<juce::MemoryBlock> ProfileFileReader::read (const juce::File& file)
{
    return BoundedFileReader::read (file, maximumSize, "profile file");
}
} // namespace shared
