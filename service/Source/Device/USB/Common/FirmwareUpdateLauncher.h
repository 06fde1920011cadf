#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Starts the maker's firmware updater "CorvaneDFU.app" and then asks the service to quit, so the
    updater can take the device. The updater is the enclosing "CorvaneDFU.app" when the service
    runs from inside one, else the bundle of that name beside the service's bundle. When it cannot
    be started the service keeps running: quitting then would only end the service at every start
    while an old device is attached.
*/
class FirmwareUpdateLauncher
{
public:
    /** The updater's bundle name. */
    static const juce::String updaterBundleName;

    /** The updater that belongs to a service running from `applicationFile`. */
    static juce::File findUpdater (const juce::File& applicationFile);

    /** Starts the updater; on success asks to quit and returns true. Otherwise logs "Firmware
        updater not found: " and the path and returns false. */
    static bool launch();

    /** The running program's file; replaceable for tests. */
    static std::function<juce::File()> applicationFile;

    /** Asks the application to quit; replaceable for tests. */
    static std::function<void()> quit;
};

/** The alert callback and command handler of the device interfaces: launches the updater (the
    argument, the alert's result, is ignored). */
void launchFirmwareUpdate (int);
