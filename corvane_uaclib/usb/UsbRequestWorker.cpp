#include "usb/UsbRequestWorker.h"

namespace UacLib
{
UsbRequestWorker::~UsbRequestWorker()
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        stopping = true;
    }

    changed.notify_all();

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
    std::unique_lock<std::mutex> guard (lock);

    if (!thread.joinable())
        thread = std::thread ([this] { loop(); });

    pending = &transfer;
    finished = false;
    changed.notify_all();
    changed.wait (guard, [this] { return finished; });
    return result;
}

void UsbRequestWorker::loop()
{
    workerId = std::this_thread::get_id();
    std::unique_lock<std::mutex> guard (lock);

    for (;;)
    {
        changed.wait (guard, [this] { return stopping || pending != nullptr; });

        if (pending == nullptr)
            return;

        const auto* transfer = pending;
        pending = nullptr;
        guard.unlock();
        const auto status = (*transfer)();
        guard.lock();

        result = status;
        finished = true;
        changed.notify_all();
    }
}
} // namespace UacLib
