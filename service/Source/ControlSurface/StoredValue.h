#pragma once

#include <mutex>

/** The last value exchanged with the surface, handed between the runtime's thread and the message
    thread under a lock.

    A value the surface set waits for the message thread; until the message thread has taken it
    up, values shown from the device side (among them the echo of the previous surface write) do
    not replace it, so the surface's last value is the one written. */
template <typename T> class StoredValue
{
public:
    T load() const
    {
        std::lock_guard<std::mutex> guard (lock);
        return value;
    }

    /** A value shown from the device side; ignored while a surface value waits. */
    void store (T newValue)
    {
        std::lock_guard<std::mutex> guard (lock);

        if (!surfaceValueWaiting)
            value = std::move (newValue);
    }

    /** A value the surface set (runtime's thread). */
    void storeFromSurface (T newValue)
    {
        std::lock_guard<std::mutex> guard (lock);
        value = std::move (newValue);
        surfaceValueWaiting = true;
    }

    /** The message thread takes up the surface's value (before it reads it). */
    void takeUp()
    {
        std::lock_guard<std::mutex> guard (lock);
        surfaceValueWaiting = false;
    }

private:
    mutable std::mutex lock;
    T value{};
    bool surfaceValueWaiting = false;
};
