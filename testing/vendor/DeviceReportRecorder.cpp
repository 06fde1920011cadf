/*
 * Records added and removed device reports in two mutex-guarded lists. The callbacks append from
 * the reporting thread, and the getters copy the lists under the same lock. The callbacks capture
 * this, so the recorder must outlive any use of them.
 */
#include "testing/vendor/DeviceReportRecorder.h"

#include <algorithm>

namespace corvane::test
{
std::function<void (CorvaneDevices::Device*)> DeviceReportRecorder::addedCallback()
{
    return [this] (CorvaneDevices::Device* device)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        added.push_back (device);
    };
}

std::function<void (CorvaneDevices::Device*)> DeviceReportRecorder::removedCallback()
{
    return [this] (CorvaneDevices::Device* device)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        removed.push_back (device);
    };
}

std::vector<CorvaneDevices::Device*> DeviceReportRecorder::getAdded() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return added;
}

std::vector<CorvaneDevices::Device*> DeviceReportRecorder::getRemoved() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return removed;
}

size_t DeviceReportRecorder::countRemoved (CorvaneDevices::Device* device) const
{
    const std::lock_guard<std::mutex> lock (mutex);
    // Counts pointer matches, so a repeated report counts each time.
    return (size_t) std::count (removed.begin(), removed.end(), device);
}
} // namespace corvane::test
