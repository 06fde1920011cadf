#include "usb/UsbRequestWorker.h"

namespace UacLib
{
UsbRequestWorker::~UsbRequestWorker()
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        stopping = true;
    }

    requested.notify_all();

    if (thread.joinable())
    {
        if (workerId.load() == std::this_thread::get_id())
            thread.detach();
        else
            thread.join();
    }
}

ReturnStatus UsbRequestWorker::run (const std::function<ReturnStatus()>& transfer)
{
    if (workerId.load() == std::this_thread::get_id())
        return transfer();

    const std::lock_guard<std::mutex> myTurn (turn);

    {
        const std::lock_guard<std::mutex> guard (lock);

        if (!thread.joinable())
            thread = std::thread ([this] { loop(); });

        pending = &transfer;
        finished = false;
    }

    // Each side wakes the other after letting go of the lock, so the woken thread does not
    // block again on the lock at once: every poll passes through here twice per tick.
    requested.notify_one();

    std::unique_lock<std::mutex> guard (lock);
    done.wait (guard, [this] { return finished; });
    return result;
}

void UsbRequestWorker::loop()
{
    workerId = std::this_thread::get_id();
    std::unique_lock<std::mutex> guard (lock);

    for (;;)
    {
        requested.wait (guard, [this] { return stopping || pending != nullptr; });

        if (pending == nullptr)
            return;

        const auto* transfer = pending;
        pending = nullptr;
        guard.unlock();
        const auto status = (*transfer)();
        guard.lock();

        result = status;
        finished = true;
        guard.unlock();
        done.notify_one();
        guard.lock();
    }
}
} // namespace UacLib
