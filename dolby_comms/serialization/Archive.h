#pragma once

#include "serialization/ReferencedData.h"

#include <string>

namespace Dolby
{
namespace Comms_Serialization
{

/** The interface through which an object walks its fields. Keys and end() pair like brackets: a key
    opens, end() closes; every value closes the key that named it (the value operations call end()
    themselves). The same walk writes, reads or counts, depending on the archive. */
class Archive
{
public:
    virtual ~Archive() = default;

    virtual Archive& end() { return *this; }
    virtual Archive& process (const char* key) = 0;
    virtual Archive& process (std::string& value) = 0;
    virtual Archive& process (float& value) = 0;
    virtual Archive& process (double& value) = 0;
    virtual Archive& process (bool& value) = 0;
    virtual Archive& process (int& value) = 0;
    virtual Archive& process (long long& value) = 0;
    virtual Archive& process (unsigned int& value) = 0;
    virtual Archive& process (unsigned long long& value) = 0;
    virtual Archive& process (ReferencedData data) = 0;
    virtual bool isInput() const = 0;
    virtual bool atEndOfInputArchive() const = 0;
};

} // namespace Comms_Serialization
} // namespace Dolby
