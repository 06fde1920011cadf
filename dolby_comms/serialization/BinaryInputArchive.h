#pragma once

#include "serialization/Endianness.h"
#include "serialization/InputArchive.h"

#include <cstdint>

namespace Dolby
{
namespace Comms_Serialization
{

/** Reads a walk from a tagged binary blob. Every read is bounded by the blob: a length or tag that
    does not fit fails with a runtime error, as does an element of another type or key than the
    walk expects. Bytes after the walk's last element are left unread. */
class BinaryInputArchive : public InputArchive
{
public:
    BinaryInputArchive (const char* data, std::uint64_t length, Endianness endianness);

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
    bool atEndOfInputArchive() const override { return remaining == 0; }

    void checkTermination() const;
    void checkRemaining (std::uint64_t bytes);
    void readType (char tag);
    std::uint64_t readScalar();

private:
    std::uint64_t readNumber (int bytes);
    std::uint64_t readFixed (char tag, int bytes);
    std::uint32_t readLength();

    const char* start;
    const char* position;
    std::uint64_t remaining;
    int openKeys = 0;
    bool bigEndian;
};

} // namespace Comms_Serialization
} // namespace Dolby
