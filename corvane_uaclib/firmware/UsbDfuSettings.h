#pragma once

namespace UacLib
{
/** The waits of a firmware process. The defaults suit real devices; tests shorten them. */
struct UsbDfuSettings
{
    /** How long a device is given to come back in DFU mode after the enter request. */
    int reenumerationWaitMs = 10000;

    /** The pause before the revert-to-factory request. */
    int revertDelayMs = 2000;

    /** The longest poll timeout honoured from a status reply; longer ones are cut to this. */
    int pollTimeoutCapMs = 5000;

    /** The longest a device may stay busy in one step (a block, a manifestation) before the
        process gives up on it and fails. */
    int stepTimeoutMs = 60000;
};
} // namespace UacLib
