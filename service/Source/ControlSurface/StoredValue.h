#pragma once

#include <atomic>
#include <mutex>
#include <type_traits>

/** The last value exchanged with the surface. The runtime's thread stores it and the message
    thread reads it, so numbers are handed over atomically and anything else under a lock. */
template <typename T, bool = std::is_arithmetic_v<T>> class StoredValue
{
public:
    T load() const { return value.load(); }
    void store (T newValue) { value.store (newValue); }

private:
    std::atomic<T> value{};
};

template <typename T> class StoredValue<T, false>
{
public:
    T load() const
    {
        std::lock_guard<std::mutex> guard (lock);
        return value;
    }

    void store (T newValue)
    {
        std::lock_guard<std::mutex> guard (lock);
        value = std::move (newValue);
    }

private:
    mutable std::mutex lock;
    T value{};
};
