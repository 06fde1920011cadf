#pragma once

#include "Device.h"

#include <functional>
#include <mutex>
#include <vector>

namespace corvane::test
{
/** Collects the vendor layer's added and removed reports, which arrive on its polling thread,
    for a test to inspect from its own thread. */
class DeviceReportRecorder
{
public:
    /** The callbacks to hand to the layer. */
    std::function<void (CorvaneDevices::Device*)> addedCallback();
    std::function<void (CorvaneDevices::Device*)> removedCallback();

    /** The devices reported so far, in report order (a device reported twice appears twice). */
    std::vector<CorvaneDevices::Device*> getAdded() const;
    std::vector<CorvaneDevices::Device*> getRemoved() const;

    /** How often this device has been reported removed. */
    size_t countRemoved (CorvaneDevices::Device* device) const;

private:
    mutable std::mutex mutex;
    std::vector<CorvaneDevices::Device*> added;
    std::vector<CorvaneDevices::Device*> removed;
};
} // namespace corvane::test
