/*
 * Provides the validity check, the field-by-field archive walk and the equality test for the
 * speaker layout item.
 */
#include "comms/MonitoringSpeakerLayout.h"

#include "comms/ItemFields.h"

namespace Dolby
{
namespace Comms
{

bool MonitoringSpeakerLayout::IsValid() const
{
    // The sign test comes first, so the cast to size_t never turns -1 into a huge index; an empty
    // list makes every index invalid.
    return activeLayout >= 0 && static_cast<size_t> (activeLayout) < availableLayouts.size();
}

void MonitoringSpeakerLayout::ProcessArchive (Archive& archive)
{
    // One walk serves both reading and writing, so the order of these fields is the order in the
    // serialized form.
    archive.process ("MonitoringSpeakerLayout");
    archiveField (archive, "availableLayouts", availableLayouts);
    archiveField (archive, "activeLayout", activeLayout);
    archiveField (archive, "isSwitchable", isSwitchable);
    archive.end();
}

bool MonitoringSpeakerLayout::operator== (const MonitoringSpeakerLayout& other) const
{
    return availableLayouts == other.availableLayouts && activeLayout == other.activeLayout &&
           isSwitchable == other.isSwitchable;
}

} // namespace Comms
} // namespace Dolby
