/*
 * Stores and restores a device's live State subtree as preset files in the device's presets
 * folder. The constructor removes temporary files left by earlier runs, then mirrors the folder's
 * preset files into the tree's Presets list. Saving writes a reduced copy through TreeFile's
 * temporary-file write and refreshes the list; loading merges a stored State into the live one.
 * Every name must pass the legal-file-name check before any file is touched.
 */
#include "Device/USB/Common/PresetManager.h"

#include "Device/USB/Common/PresetStateMerge.h"
#include "Device/USB/Common/ServiceDataFolder.h"
#include "model/IDs.h"

namespace IDs = shared::IDs;

const juce::String PresetManager::fileExtension{".xvp"};

namespace
{
// Taken while the service starts (static initialisation): temporary files from before it were
// left by a save that an earlier run never finished. File times are coarser than the clock (a
// kernel tick, or whole seconds on some file systems), so a save of this run that began at once
// may carry a time just before the start: only files older by a margin count as earlier.
const juce::Time earlierRunsEnd = juce::Time::getCurrentTime() - juce::RelativeTime::seconds (2.0);
} // namespace

PresetManager::PresetManager (const juce::ValueTree& tree)
    : deviceTree (tree)
    , presetFolder (ServiceDataFolder::get()
                        .getChildFile (ServiceDataFolder::getDeviceFolderName (tree))
                        .getChildFile ("presets"))
{
    removeUnfinishedSaves();
    updatePresetList();
}

void PresetManager::removeUnfinishedSaves()
{
    int removed = 0;

    for (const auto& file :
         presetFolder.findChildFiles (juce::File::findFiles, false, "*" + TreeFile::temporaryExtension))
    {
        if (file.getLastModificationTime() >= earlierRunsEnd)
            continue;

        // A file that cannot be deleted is logged and left in place; the next manager built for
        // this folder tries it again.
        if (file.deleteFile())
            ++removed;
        else
            juce::Logger::writeToLog ("Cannot remove the unfinished preset file " + file.getFullPathName());
    }

    if (removed > 0)
        juce::Logger::writeToLog ("Removed " + juce::String (removed) + " unfinished preset file" +
                                  (removed == 1 ? "" : "s") + " from " + presetFolder.getFullPathName());
}

void PresetManager::updatePresetList()
{
    auto presets = deviceTree.getChildWithName (IDs::Presets);

    if (!presets.isValid())
    {
        presets = juce::ValueTree (IDs::Presets);
        deviceTree.appendChild (presets, nullptr);
    }

    // The list is rebuilt from scratch each time, so deleted files drop out and each file appears
    // once, named without its extension.
    presets.removeAllChildren (nullptr);

    for (const auto& file : presetFolder.findChildFiles (juce::File::findFiles, false, "*" + fileExtension))
        presets.appendChild (
            juce::ValueTree (IDs::Preset).setProperty (IDs::name, file.getFileNameWithoutExtension(), nullptr),
            nullptr);
}

juce::File PresetManager::getTreeFile (const juce::String& name) const
{
    const auto legal = ServiceDataFolder::toLegalFileName (name);

    // A refused name yields an empty File, which savePreset and loadPreset treat as failure.
    if (!legal)
    {
        juce::Logger::writeToLog ("Preset name refused: \"" + name + "\"");
        return {};
    }

    return presetFolder.getChildFile (*legal + fileExtension);
}

juce::ValueTree PresetManager::reduce (const juce::ValueTree& state)
{
    auto copy = state.createCopy();

    // Each param node keeps only its name and value. Other nodes are descended into, while a
    // param's own children are left as they are.
    std::function<void (juce::ValueTree&)> visit = [&visit] (juce::ValueTree& node)
    {
        if (node.hasType (IDs::param))
        {
            const auto name = node[IDs::name];
            const auto value = node[IDs::value];
            node.removeAllProperties (nullptr);
            node.setProperty (IDs::name, name, nullptr).setProperty (IDs::value, value, nullptr);
            return;
        }

        for (auto child : node)
            visit (child);
    };

    visit (copy);
    return copy;
}

bool PresetManager::savePreset (const juce::String& name)
{
    const auto file = getTreeFile (name);
    const auto state = deviceTree.getChildWithName (IDs::State);

    // Without a legal name or a live State nothing is written, and the list stays as it was.
    if (file == juce::File() || !state.isValid())
        return false;

    // The file holds a Device node carrying the device name and the reduced State, so loadPreset
    // finds State as a child.
    juce::ValueTree stored (IDs::Device);
    stored.setProperty (IDs::name, deviceTree[IDs::name], nullptr);
    stored.appendChild (reduce (state), nullptr);

    juce::MemoryOutputStream bytes;
    stored.writeToStream (bytes);

    const auto written = TreeFile::write (file, bytes.getMemoryBlock(),
                                          [this] (const juce::File& temporary, const juce::File& target)
                                          { return moveIntoPlace (temporary, target); });
    // The list is refreshed even after a failed write, so it matches what the folder holds.
    updatePresetList();
    return written;
}

bool PresetManager::loadPreset (const juce::String& name)
{
    const auto file = getTreeFile (name);

    if (file == juce::File())
        return false;

    // A file whose tree has no State child ends the load with false before the live state is
    // touched.
    const auto stored = TreeFile::read (file).getChildWithName (IDs::State);
    auto live = deviceTree.getChildWithName (IDs::State);

    if (!stored.isValid() || !live.isValid())
        return false;

    PresetStateMerge::merge (live, stored);
    return true;
}

// Used as the final rename step of TreeFile::write's temporary-then-rename write.
bool PresetManager::moveIntoPlace (const juce::File& temporary, const juce::File& target)
{
    return TreeFile::renameOver (temporary, target);
}
