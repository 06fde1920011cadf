#pragma once

namespace Dolby
{
namespace Comms
{

/** A value of T that may be undefined; an undefined one holds the zero value of T. */
template <typename T> class Optional
{
public:
    Optional() = default;
    Optional (const T& initial)
        : value (initial)
        , defined (true)
    {
    }

    bool IsDefined() const { return defined; }
    const T& GetValue() const { return value; }
    void SetValue (const T& newValue)
    {
        value = newValue;
        defined = true;
    }
    void Clear()
    {
        value = T{};
        defined = false;
    }

    bool operator== (const Optional& other) const
    {
        return defined == other.defined && (!defined || value == other.value);
    }
    bool operator!= (const Optional& other) const { return !(*this == other); }

private:
    T value{};
    bool defined = false;
};

} // namespace Comms
} // namespace Dolby
