#pragma once

#include "serialization/Endianness.h"
#include "serialization/OutputArchive.h"

#include <cstdint>

namespace Dolby
{
namespace Comms_Serialization
{

/** Writes a walk as a tagged binary blob into a caller's buffer: one tag byte per element, numbers
    in the chosen byte order, strings and keys with a 32-bit length. Fails with a runtime error when
    the buffer is too short or keys and end() do not pair. */
class BinaryOutputArchive : public OutputArchive
{
public:
    BinaryOutputArchive (char* buffer, std::uint64_t length, Endianness endianness);

    Archive& end() override;
    Archive& process (const char* key) override;
    Archive& process (std::string& value) override;
    Archive& process (float& value) override;
    Archive& process (double& value) override;
    Archive& process (bool& value) override;
    Archive& process (int& value) override;
    Archive& process (long long& value) override;
    Archive& process (unsigned int& value) override;
    Archive& process (unsigned long long& value) override;
    Archive& process (ReferencedData data) override;

    /** Fails unless every byte is written and every key closed. */
    void checkTermination() const;
    void checkRemaining (std::uint64_t bytes);
    void writeType (char tag);
    void write (const char* bytes, std::uint64_t count);
    void writeScalar (std::uint64_t value);

private:
    void writeNumber (std::uint64_t value, int bytes);
    void writeBlock (char tag, const char* bytes, std::size_t count);
    Archive& writeFixed (char tag, std::uint64_t value, int bytes);

    char* start;
    char* position;
    std::uint64_t remaining;
    int openKeys = 0;
    bool bigEndian;
};

} // namespace Comms_Serialization
} // namespace Dolby
