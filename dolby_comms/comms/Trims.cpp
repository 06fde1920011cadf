/*
 * Gives the trims item its default records, its check that exactly configurations 3, 4 and 6 carry
 * records, its archive layout and its equality, in which floats match within a fixed bound.
 */
#include "comms/Trims.h"

#include "comms/ItemFields.h"

#include <cmath>

namespace Dolby
{
namespace Comms
{

namespace
{
bool nearlyEqual (float a, float b)
{
    // An absolute bound of 2^-23: where both values are at least 1, neighbouring floats lie at
    // least that far apart, so only equal values pass.
    return std::fabs (a - b) < 1.1920929e-7f;
}
} // namespace

bool Trims::ManualRecord::operator== (const ManualRecord& other) const
{
    return nearlyEqual (centerTrim, other.centerTrim) && nearlyEqual (heightTrimInDb, other.heightTrimInDb) &&
           nearlyEqual (surroundTrimInDb, other.surroundTrimInDb) &&
           nearlyEqual (frontBackBalanceListener, other.frontBackBalanceListener) &&
           nearlyEqual (frontBackBalanceOverheadFloor, other.frontBackBalanceOverheadFloor);
}

bool Trims::TrimRecord::operator== (const TrimRecord& other) const
{
    return algorithm == other.algorithm && manual == other.manual;
}

Trims::Trims()
{
    // A default record already holds -3 dB height and surround trims, so only configuration 6
    // needs changing.
    const TrimRecord threeDb;
    TrimRecord oneAndAHalfDb;
    oneAndAHalfDb.manual.heightTrimInDb = -1.5f;
    oneAndAHalfDb.manual.surroundTrimInDb = -1.5f;
    trimRecords = {{SpeakerConfig (3), threeDb}, {SpeakerConfig (4), threeDb}, {SpeakerConfig (6), oneAndAHalfDb}};
}

bool Trims::IsValid() const
{
    // A map holds each key at most once, so size 3 with all three keys present means no other
    // configuration is there.
    return trimRecords.size() == 3 && trimRecords.count (SpeakerConfig (3)) == 1 &&
           trimRecords.count (SpeakerConfig (4)) == 1 && trimRecords.count (SpeakerConfig (6)) == 1;
}

Archive& operator% (Archive& archive, Trims::TrimRecord& record)
{
    archiveField (archive, "Algorithm", record.algorithm);
    archiveField (archive, "CenterTrim", record.manual.centerTrim);
    archiveField (archive, "HeightTrimInDb", record.manual.heightTrimInDb);
    archiveField (archive, "SurroundTrimInDb", record.manual.surroundTrimInDb);
    archiveField (archive, "FrontBackBalanceListener", record.manual.frontBackBalanceListener);
    archiveField (archive, "FrontBackBalanceOverheadFloor", record.manual.frontBackBalanceOverheadFloor);
    // end() closes the record after its fields; its result is returned for chaining.
    return archive.end();
}

void Trims::ProcessArchive (Archive& archive)
{
    // Opens the Trims section, which end() below closes; fields are read or written in this order.
    archive.process ("Trims");
    archiveField (archive, "SamplePosition", samplePosition);
    archiveField (archive, "TrimRecords", trimRecords);
    archive.end();
}

bool Trims::operator== (const Trims& other) const
{
    // std::map's equality compares sizes, then keys and records pairwise in key order.
    return samplePosition == other.samplePosition && trimRecords == other.trimRecords;
}

} // namespace Comms
} // namespace Dolby
