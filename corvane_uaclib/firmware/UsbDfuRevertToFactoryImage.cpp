/*
 * Asks a device to return to its factory image as a firmware process: the base process runs
 * work(), which lands in revertToFactory(). That method pauses for the configured delay, sends one
 * vendor request with no data stage, then reads the device's DFU state once, only to log it. The
 * destructor stops the process before this object's members go.
 */
#include "firmware/UsbDfuRevertToFactoryImage.h"

#include "firmware/UsbDfuOperations.h"
#include "usb/UsbDevice.h"
#include "usb/UsbRequest.h"

namespace UacLib
{
namespace
{
constexpr int revertStopTimeoutMs = 5000;
} // namespace

UsbDfuRevertToFactoryImage::UsbDfuRevertToFactoryImage (UsbDevice* d, UsbDfuEnvironment env)
    : UsbDfuProcess ("Revert to factory image", d, std::move (env), revertStopTimeoutMs)
{
}

UsbDfuRevertToFactoryImage::~UsbDfuRevertToFactoryImage()
{
    stop();
}

ReturnStatus UsbDfuRevertToFactoryImage::revertToFactory()
{
    // A pause that fails, such as one cut short by a stop, ends the work before anything reaches
    // the device.
    if (!environment.pause (environment.settings.revertDelayMs))
        return ReturnStatus::error;

    // wValue, wIndex and the length are all 0, and no buffer is passed, so the request carries no
    // data.
    UsbRequest request (UsbDfuOperations::requestTypeOut, UsbDfuOperations::revertRequest, 0, 0, nullptr, 0);
    const auto result = device->sendRequest (request);

    if (result != ReturnStatus::success)
    {
        juce::Logger::writeToLog ("Revert factory request failed");
        return result;
    }

    // Starts at appIdle, so if the status read fails the log shows appIdle; the status read never
    // changes the returned result.
    UsbDfu::State state = UsbDfu::appIdle;
    UsbDfuOperations::getStatusFromDevice (device, state);
    juce::Logger::writeToLog (UsbDfu::stateToString (state));
    return result;
}
} // namespace UacLib
