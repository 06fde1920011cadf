#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** A published service tree of the size a flagship device gives: `Node` > `Devices` > one
    `Device` with its `CMDs`, `Meters`, `VMs`, `Presets` and a `State` of some four thousand
    `param` nodes (inputs, outputs with twenty room-correction bands each, a mixer and the system
    controls). The values are made up; the shape and the node and property names are the
    device tree's own, so sizes and path depths match what the service publishes.
*/
class FlagshipSizedTree
{
public:
    FlagshipSizedTree();

    /** The `Node` tree. */
    juce::ValueTree root;

    /** The gain `param` of the last band of the last output: one of the deepest nodes. */
    juce::ValueTree deepParam;

    /** How many `param` nodes the tree holds. */
    int numParams = 0;

private:
    juce::ValueTree makeParam (const juce::String& name, const juce::var& value, int key);
    juce::ValueTree makeState();
    juce::ValueTree makeChannel (int index, const juce::StringArray& names);
    juce::ValueTree makeRoomCorrection();
};
