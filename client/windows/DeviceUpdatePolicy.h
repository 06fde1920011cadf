#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** What the client makes of a report of the shown device: a tree of another type is ignored, an
    invalid tree means the device went away, a device without its firmware's version and minimum
    is only stored, and firmware below its minimum is refused (the client asks for the update and
    quits); every other device is shown. Stateless. */
class DeviceUpdatePolicy
{
public:
    enum class Verdict
    {
        ignored,        ///< no device tree: nothing changes
        gone,           ///< the device went away: its windows close
        unversioned,    ///< stored, not yet shown: its versions have not arrived
        firmwareTooOld, ///< refused: the firmware needs updating
        shown           ///< shown in every window
    };

    /** The verdict on a report; an ignored tree and old firmware are logged. */
    static Verdict judge (const juce::ValueTree& device);

    /** The alert that old firmware shows before the client quits. */
    static constexpr const char* firmwareAlertTitle = "Firmware Update Required";
    static constexpr const char* firmwareAlertText = "VEXA requires a firmware update to operate correctly.";
};
