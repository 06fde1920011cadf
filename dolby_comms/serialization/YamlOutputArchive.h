#pragma once

#include "serialization/OutputArchive.h"
#include "serialization/YamlScopes.h"

#include <ostream>

namespace Dolby
{
namespace Comms_Serialization
{

/** Writes a walk as indented YAML: objects as "key:" lines indented by four spaces per level, lists
    as "  -" item lines, an empty list as " []". YamlInputArchive reads it back. */
class YamlOutputArchive : public OutputArchive
{
public:
    explicit YamlOutputArchive (std::ostream& stream);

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
        stream << ' ' << value;
        return end();
    }

    std::ostream& stream;
    YamlScopes scopes;
};

} // namespace Comms_Serialization
} // namespace Dolby
