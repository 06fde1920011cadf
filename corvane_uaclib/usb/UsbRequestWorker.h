#pragma once

#include "usb/ReturnStatus.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace UacLib
{
/** The one thread on which a device handle's control transfers run, so that a slow device never
    runs on the caller's stack and a 5 ms poller does not start a thread per request. run()
    blocks until the transfer has finished; callers on several threads take turns, as the
    device's control endpoint does. The thread starts with the first transfer and ends with the
    worker. */
class UsbRequestWorker
{
public:
    UsbRequestWorker() = default;

    /** Waits for a running transfer and ends the thread. */
    ~UsbRequestWorker();

    /** Runs the transfer on the worker thread and returns its status. A transfer that itself
        sends a request (on the worker thread) runs that one in place. Throws std::system_error
        when the thread cannot be started. */
    ReturnStatus run (const std::function<ReturnStatus()>& transfer);

private:
    void loop();

    std::mutex turn;                   ///< held by the caller whose transfer is queued or running
    std::mutex lock;                   ///< guards the fields below
    std::condition_variable requested; ///< the worker waits here for a transfer or the end
    std::condition_variable done;      ///< the caller waits here for its transfer's result
    const std::function<ReturnStatus()>* pending = nullptr;
    ReturnStatus result = ReturnStatus::error;
    bool finished = false;
    bool stopping = false;
    std::thread thread;
    std::atomic<std::thread::id> workerId{};

    UsbRequestWorker (const UsbRequestWorker&) = delete;
    UsbRequestWorker& operator= (const UsbRequestWorker&) = delete;
};
} // namespace UacLib
