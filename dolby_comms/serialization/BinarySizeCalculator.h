#pragma once

#include "serialization/OutputArchive.h"

#include <cstddef>

namespace Dolby
{
namespace Comms_Serialization
{

/** Counts the bytes a binary output archive would write for a walk, without writing. */
class BinarySizeCalculator : public OutputArchive
{
public:
    std::size_t getSize() const { return size; }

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

private:
    Archive& add (std::size_t bytes);

    std::size_t size = 0;
};

} // namespace Comms_Serialization
} // namespace Dolby
