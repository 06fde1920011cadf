#pragma once

#include "serialization/Archive.h"

#include <exception>

namespace Dolby
{
namespace Comms
{

/** The handle an item's walk gets: one archive, binary or text. */
using Archive = Comms_Serialization::Archive;

/** A typed record of a renderer's state, exchanged in SUBSCRIBED, UPDATED and WRITE_REQ messages:
    an item id, a write-access type, a channel count (1 or 128) and, per instance, a channel index. */
class Item
{
public:
    using Id = unsigned long;

    enum WriteAccessType : int
    {
        WRITE_ACCESS_FREE = 0,
        WRITE_ACCESS_EXCLUSIVE = 1,
        WRITE_ACCESS_SERVER_ONLY = 2
    };

    struct ClassInfo
    {
        Id id;
        WriteAccessType writeAccessType;
        unsigned long channelCount;
    };

    struct ChannelIndexOutOfRange : std::exception
    {
        const char* what() const noexcept override { return "ChannelIndexOutOfRange"; }
    };

    struct WrongType : std::exception
    {
        const char* what() const noexcept override { return "WrongType"; }
    };

    explicit Item (unsigned long channelIndex)
        : channel (channelIndex)
    {
    }
    virtual ~Item() = default;

    virtual ClassInfo GetClassInfo() const = 0;

    /** Walks every field through the archive: the object key, the fields in order, end(). */
    virtual void ProcessArchive (Archive& archive) = 0;

    /** False for an item of another class, else the item's operator==. */
    virtual bool Equals (const Item& other) const = 0;

    unsigned long GetChannelIndex() const { return channel; }

protected:
    Item (const Item&) = default;
    Item& operator= (const Item&) = default;

    /** Equals for a concrete item class T. */
    template <typename T> static bool equalsAs (const T& self, const Item& other)
    {
        const auto* same = dynamic_cast<const T*> (&other);
        return same != nullptr && self == *same;
    }

private:
    unsigned long channel;
};

} // namespace Comms
} // namespace Dolby
