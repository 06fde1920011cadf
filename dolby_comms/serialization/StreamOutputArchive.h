#pragma once

#include "serialization/OutputArchive.h"

#include <ostream>

namespace Dolby
{
namespace Comms_Serialization
{

/** A readable dump of a walk: one "key:" per line, nested keys indented by two spaces, values
    directly after their colon. */
class StreamOutputArchive : public OutputArchive
{
public:
    explicit StreamOutputArchive (std::ostream& stream);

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

private:
    template <typename T> Archive& writeValue (const T& value)
    {
        stream << value;
        return end();
    }

    std::ostream& stream;
    int openKeys = 0;
};

} // namespace Comms_Serialization
} // namespace Dolby
