/*
 * Picks an unused export path, builds the Profile tree and writes it in the binary tree form, so
 * callers choose, build, then write.
 */
#include "Device/USB/Vex/ProfileSlotExportFile.h"

#include "Device/USB/Common/ServiceDataFolder.h"
#include "Device/USB/Common/TreeFile.h"
#include "model/IDs.h"

namespace IDs = shared::IDs;

const juce::String ProfileSlotExportFile::extension{".profile"};

juce::File ProfileSlotExportFile::choose (const juce::File& folder, const juce::String& name, int slot, juce::Time now)
{
    // When the name yields no legal file name, the slot number stands in, so slot 3 gives "Profile
    // slot 3.profile".
    const auto base = ServiceDataFolder::toLegalFileName (name).value_or ("Profile slot " + juce::String (slot));
    const auto plain = folder.getChildFile (base + extension);

    if (!plain.exists())
        return plain;

    const auto stamped = folder.getChildFile (base + now.formatted ("_%Y-%m-%d_%H-%M-%S") + extension);
    // If even the stamped name exists, for example two exports in the same second, a numbered
    // sibling is used instead.
    return stamped.exists() ? stamped.getNonexistentSibling (false) : stamped;
}

juce::ValueTree ProfileSlotExportFile::build (const juce::String& name, bool valid, const void* data, size_t size,
                                              int crc)
{
    juce::ValueTree profile (IDs::Profile);
    // BINARY and CRC are plain string identifiers rather than IDs members, so readers must use the
    // same spelling.
    profile.setProperty (IDs::ProfileName, name, nullptr)
        .setProperty (IDs::ProfileValid, valid, nullptr)
        .setProperty ("BINARY", juce::var (data, size), nullptr)
        .setProperty ("CRC", crc, nullptr);
    return profile;
}

bool ProfileSlotExportFile::write (const juce::File& file, const juce::ValueTree& tree)
{
    juce::MemoryOutputStream stream;
    // The whole tree is serialised to memory first, then handed to TreeFile::write as one block.
    tree.writeToStream (stream);

    if (TreeFile::write (file, stream.getMemoryBlock()))
        return true;

    juce::Logger::writeToLog ("Cannot export profile to " + file.getFullPathName());
    return false;
}
