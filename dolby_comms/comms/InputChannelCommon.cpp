/*
 * Compares and archives the six fields that both input channel item kinds share. The channel index
 * belongs to neither, so each item's operator== compares it separately.
 */
#include "comms/InputChannelCommon.h"

#include "comms/ItemFields.h"

namespace Dolby
{
namespace Comms
{

bool InputChannelCommon::operator== (const InputChannelCommon& other) const
{
    return role == other.role && bedChannelId == other.bedChannelId && bedFormat == other.bedFormat &&
           objectGrouping == other.objectGrouping && description == other.description && group == other.group;
}

// Closes the object with end() itself, so callers open it with process() and must not call end()
// again.
Archive& operator% (Archive& archive, InputChannelCommon& common)
{
    archiveField (archive, "Role", common.role);
    archiveField (archive, "BedChannelID", common.bedChannelId);
    archiveField (archive, "BedFormat", common.bedFormat);
    archiveField (archive, "ObjectGrouping", common.objectGrouping);
    archiveField (archive, "Description", common.description);
    archiveField (archive, "Group", common.group);
    return archive.end();
}

} // namespace Comms
} // namespace Dolby
