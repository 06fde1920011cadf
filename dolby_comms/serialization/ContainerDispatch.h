#pragma once

#include "serialization/Archive.h"

#include <map>
#include <string>
#include <type_traits>
#include <vector>

namespace Dolby
{
namespace Comms_Serialization
{

/** Archives one value under the key the caller opened. Scalars and strings close that key
    themselves; an enumeration travels as int; any other type is a nested record whose operator%
    walks its fields and ends with end(), which closes the caller's key. */
template <typename T> void archiveValue (Archive& archive, T& value)
{
    if constexpr (std::is_enum_v<T>)
    {
        int raw = static_cast<int> (value);
        archive.process (raw);
        if (archive.isInput())
            value = static_cast<T> (raw);
    }
    else if constexpr (std::is_arithmetic_v<T> || std::is_same_v<T, std::string>)
    {
        archive.process (value);
    }
    else
    {
        archive % value;
    }
}

/** Writes a vector: key "size" with the count, then key "elem" and the element for each, then end(). */
template <typename T> void dispatchOutputArchiveOnContainer (Archive& archive, std::vector<T>& elements)
{
    unsigned int count = static_cast<unsigned int> (elements.size());
    archive.process ("size").process (count);
    for (auto& element : elements)
    {
        archive.process ("elem");
        archiveValue (archive, element);
    }
    archive.end();
}

/** Reads a vector written as above: the vector is emptied, then each element read is appended.
    Nothing is reserved from the count read, so a false count only fails at the end of the data. */
template <typename T> void dispatchInputArchiveOnContainer (Archive& archive, std::vector<T>& elements)
{
    elements.clear();
    unsigned int count = 0;
    archive.process ("size").process (count);
    for (unsigned int i = 0; i < count; ++i)
    {
        T element{};
        archive.process ("elem");
        archiveValue (archive, element);
        elements.push_back (std::move (element));
    }
    archive.end();
}

/** Writes a map in ascending key order: per entry key "elem", key "key" with the key, key "value"
    with the mapped value, end() closing "elem"; then end(). */
template <typename K, typename V> void dispatchOutputArchiveOnContainer (Archive& archive, std::map<K, V>& entries)
{
    unsigned int count = static_cast<unsigned int> (entries.size());
    archive.process ("size").process (count);
    for (auto& [key, mapped] : entries)
    {
        K keyCopy = key;
        archive.process ("elem").process ("key");
        archiveValue (archive, keyCopy);
        archive.process ("value");
        archiveValue (archive, mapped);
        archive.end();
    }
    archive.end();
}

/** Reads a map written as above: emptied first; of entries with the same key the first stays. */
template <typename K, typename V> void dispatchInputArchiveOnContainer (Archive& archive, std::map<K, V>& entries)
{
    entries.clear();
    unsigned int count = 0;
    archive.process ("size").process (count);
    for (unsigned int i = 0; i < count; ++i)
    {
        K key{};
        V mapped{};
        archive.process ("elem").process ("key");
        archiveValue (archive, key);
        archive.process ("value");
        archiveValue (archive, mapped);
        archive.end();
        entries.emplace (key, std::move (mapped));
    }
    archive.end();
}

/** A vector of bool by the vector rule, with 'b' elements. */
inline void dispatchArchiveOnVectorBool (Archive& archive, std::vector<bool>& elements)
{
    unsigned int count = static_cast<unsigned int> (elements.size());
    archive.process ("size").process (count);
    if (archive.isInput())
        elements.clear();
    for (unsigned int i = 0; i < count; ++i)
    {
        bool element = archive.isInput() ? false : static_cast<bool> (elements[i]);
        archive.process ("elem").process (element);
        if (archive.isInput())
            elements.push_back (element);
    }
    archive.end();
}

/** Runs the container rule in the archive's direction. */
template <typename Container> void dispatchArchiveOnContainer (Archive& archive, Container& container)
{
    if (archive.isInput())
        dispatchInputArchiveOnContainer (archive, container);
    else
        dispatchOutputArchiveOnContainer (archive, container);
}

} // namespace Comms_Serialization
} // namespace Dolby
