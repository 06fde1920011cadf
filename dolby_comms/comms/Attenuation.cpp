/*
 * Archives item 1's three optional fields under fixed field names, inside an "Attenuation" record.
 * Equality compares the same three fields.
 */
#include "comms/Attenuation.h"

#include "comms/ItemFields.h"

namespace Dolby
{
namespace Comms
{

void Attenuation::ProcessArchive (Archive& archive)
{
    // Fields are walked between process and end, in the order shown below.
    archive.process ("Attenuation");
    archiveField (archive, "Mutes", mutes);
    archiveField (archive, "GlobalDim", globalDim);
    archiveField (archive, "AttenuationDbs", attenuationDbs);
    archive.end();
}

bool Attenuation::operator== (const Attenuation& other) const
{
    return mutes == other.mutes && globalDim == other.globalDim && attenuationDbs == other.attenuationDbs;
}

} // namespace Comms
} // namespace Dolby
