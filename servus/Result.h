#pragma once

#include <ostream>
#include <string>

namespace servus
{
/** The outcome of a zeroconf operation: an integer code, 0 meaning success. */
class Result
{
public:
    /** Wraps a result code. */
    explicit Result (int code)
        : resultCode (code)
    {
    }
    virtual ~Result() = default;

    /** The raw code. */
    int getCode() const { return resultCode; }

    /** Whether the operation succeeded (code 0). */
    explicit operator bool() const { return resultCode == 0; }

    /** A human-readable text for the code. */
    virtual std::string getString() const;

protected:
    int resultCode;
};

/** Writes the result's text followed by its code in parentheses. */
std::ostream& operator<< (std::ostream& os, const Result& result);
} // namespace servus
