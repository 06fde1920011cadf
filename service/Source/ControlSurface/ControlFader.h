#pragma once

#include "ControlWrapper.h"
#include "ExPrimitiveLed.h"
#include "ExPrimitiveSlider.h"
#include "ExPrimitiveSwitch.h"

#include "EuCon/EuControlFader.h"

#include <memory>

/** A fader control: its travel (primitive 0), a mute key (7) and the mute lamp (8). The strip that
    owns the fader creates and binds `slider`. */
class ControlFader : public ControlWrapper<EuControlFader>
{
public:
    ControlFader (const tEuString& persistenceId, const tEuString& name, ExProcessor* processor);

    /** Binds the mute key and its lamp to `param`, replacing earlier ones. */
    void addMuteSwitch (const juce::ValueTree& param);

    // Deleted last first, as the surface expects: lamp, key, travel.
    std::unique_ptr<ExPrimitiveSlider> slider;
    std::unique_ptr<ExPrimitiveSwitch> muteSwitch;
    std::unique_ptr<ExPrimitiveLed> muteLed;
};
