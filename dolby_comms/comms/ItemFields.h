#pragma once

#include "comms/Optional.h"
#include "serialization/ContainerDispatch.h"

namespace Dolby
{
namespace Comms
{

/** The field rules every item walk uses: a plain value, an optional value and a container, each
    under its field key. */
template <typename T> void archiveField (Comms_Serialization::Archive& archive, const char* key, T& value)
{
    archive.process (key);
    Comms_Serialization::archiveValue (archive, value);
}

/** key, "defined" and the flag, "value" and the value (zero of T when undefined), end(). */
template <typename T> void archiveField (Comms_Serialization::Archive& archive, const char* key, Optional<T>& field)
{
    bool defined = field.IsDefined();
    T value = defined ? field.GetValue() : T{};
    archive.process (key).process ("defined").process (defined);
    archive.process ("value");
    Comms_Serialization::archiveValue (archive, value);
    archive.end();
    if (archive.isInput())
    {
        if (defined)
            field.SetValue (value);
        else
            field.Clear();
    }
}

template <typename T>
void archiveField (Comms_Serialization::Archive& archive, const char* key, std::vector<T>& elements)
{
    archive.process (key);
    Comms_Serialization::dispatchArchiveOnContainer (archive, elements);
}

template <typename K, typename V>
void archiveField (Comms_Serialization::Archive& archive, const char* key, std::map<K, V>& entries)
{
    archive.process (key);
    Comms_Serialization::dispatchArchiveOnContainer (archive, entries);
}

} // namespace Comms
} // namespace Dolby
