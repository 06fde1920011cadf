#pragma once

#include "serialization/InputArchive.h"
#include "serialization/YamlScopes.h"

#include <cstddef>
#include <string>

namespace Dolby
{
namespace Comms_Serialization
{

/** Reads a walk from the text YamlOutputArchive writes, step for step. Anything that differs from
    what the writer would have produced fails with a runtime error naming the line (the first is 0)
    and the position in it; nothing is read beyond the given length. */
class YamlInputArchive : public InputArchive
{
public:
    YamlInputArchive (const char* text, size_t length);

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

    /** True when only newline characters remain unread. */
    bool atEndOfInputArchive() const override;

private:
    void expect (int character);
    void expect (const char* text);
    void expectLineEnd();
    bool consumeEmptyListMarker();
    std::string untilLineEnd();
    unsigned countElems() const;
    void advance();
    std::string where() const;
    template <typename T> Archive& readValue (T& value);

    const char* text;
    size_t length;
    size_t position = 0;
    YamlScopes scopes;
    unsigned line = 0;
    size_t lineStart = 0;
    bool emptyList = false;
    unsigned pendingCount = 0;
};

} // namespace Comms_Serialization
} // namespace Dolby
