#pragma once

#include "comms/Item.h"
#include "comms/Optional.h"

#include <cstdint>
#include <string>

namespace Dolby
{
namespace Comms
{

/** The fields shared by InputChannel and InputChannelMaster. */
class InputChannelCommon
{
public:
    /** Renderer-defined values, carried as 32-bit integers. */
    enum BedChannelId : std::int32_t
    {
    };
    enum BedFormat : std::int32_t
    {
    };
    enum ObjectGrouping : std::int32_t
    {
    };

    /** The role of a bed channel, which needs a BedChannelID. */
    static constexpr int ROLE_BED = 2;

    bool operator== (const InputChannelCommon& other) const;

    int role = 0;
    Optional<BedChannelId> bedChannelId;
    Optional<BedFormat> bedFormat;
    Optional<ObjectGrouping> objectGrouping;
    std::string description;
    std::string group;
};

/** Walks the common fields, then end(). */
Archive& operator% (Archive& archive, InputChannelCommon& common);

} // namespace Comms
} // namespace Dolby
