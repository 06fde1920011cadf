#pragma once

#include "values/ValueModelService.h"

/** One value the clients of a flagship share that is no device control: `curFocusWindow` under
    `State` > `ApplicationSync`, the window the clients show in front. The service only publishes
    it; a client's change reaches the other clients through the device tree like any other.
*/
class VexApplicationSync
{
public:
    /** Appends `ApplicationSync` with its unbound `curFocusWindow` to `parent`. */
    VexApplicationSync (juce::ValueTree& parent, shared::ValueModelService& service);

    /** Registers the range 0 to 2 of `curFocusWindow`. */
    static std::shared_ptr<shared::ValueModel> createVisibleFocusWindowValueModel (shared::ValueModelService& service);

private:
    juce::ValueTree applicationSync;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VexApplicationSync)
};
