#pragma once

#include "firmware/UsbDfuProcess.h"

namespace UacLib
{
/** The firmware process that asks the device to return to its factory image. */
class UsbDfuRevertToFactoryImage final : public UsbDfuProcess
{
public:
    UsbDfuRevertToFactoryImage (UsbDevice* device, UsbDfuEnvironment environment);
    ~UsbDfuRevertToFactoryImage() override;

private:
    ReturnStatus work() override { return revertToFactory(); }
    juce::String getWorkFailureMessage() const override { return "Failed to revert to factory image"; }

    ReturnStatus revertToFactory();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UsbDfuRevertToFactoryImage)
};
} // namespace UacLib
