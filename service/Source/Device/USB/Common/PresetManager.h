#pragma once

#include "Device/USB/Common/TreeFile.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

/** The per-device store of named presets: files "<name>.xvp" in the device's folder below the
    service's data folder, each holding the device's `State` reduced to names and values, and the
    list of their names published as `Presets` > `Preset` {name} in the device tree.

    Preset names come from the network: they are made legal file names (for save, load and list
    alike) and a name that becomes empty, "." or ".." is refused, so no file leaves the folder.
    Message thread only.
*/
class PresetManager
{
public:
    /** Fixes the folder from the tree's `name`, removes the temporary files of saves that an
        earlier run left unfinished and publishes the list; creates nothing on disk. */
    explicit PresetManager (const juce::ValueTree& deviceTree);
    virtual ~PresetManager() = default;

    /** Rebuilds `Presets` from the folder. */
    void updatePresetList();

    /** Writes the live `State` as the preset `name` and refreshes the list. Without `State`, or
        for a refused name, nothing is written. Returns whether the preset was written. */
    bool savePreset (const juce::String& name);

    /** Merges the stored `State` of preset `name` into the live one. Returns whether a preset was
        read and merged. */
    bool loadPreset (const juce::String& name);

    /** The folder that holds the device's presets. */
    const juce::File& getPresetFolder() const noexcept { return presetFolder; }

    /** The preset file extension. */
    static const juce::String fileExtension;

protected:
    /** Puts a fully written temporary file in place of the preset file. */
    virtual bool moveIntoPlace (const juce::File& temporary, const juce::File& target);

private:
    void removeUnfinishedSaves();
    juce::File getTreeFile (const juce::String& name) const;
    static juce::ValueTree reduce (const juce::ValueTree& state);

    juce::ValueTree deviceTree;
    juce::File presetFolder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};
