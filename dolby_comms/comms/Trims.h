#pragma once

#include "comms/Optional.h"
#include "comms/SingleItem.h"

#include <cstdint>
#include <map>

namespace Dolby
{
namespace Comms
{

/** Item 10: the renderer's trim records per speaker configuration. */
class Trims : public SingleItem<10, Item::WRITE_ACCESS_EXCLUSIVE>
{
public:
    /** Speaker configuration of a record, as the renderer numbers them; 3, 4 and 6 carry records. */
    enum SpeakerConfig : std::int32_t
    {
    };

    /** The five float fields of a record. Floats compare equal when they differ by less than 2^-23. */
    struct ManualRecord
    {
        float centerTrim = 0.0f;
        float heightTrimInDb = -3.0f;
        float surroundTrimInDb = -3.0f;
        float frontBackBalanceListener = 0.0f;
        float frontBackBalanceOverheadFloor = 0.0f;

        bool operator== (const ManualRecord& other) const;
        bool operator!= (const ManualRecord& other) const { return !(*this == other); }
    };

    struct TrimRecord
    {
        int algorithm = 0;
        ManualRecord manual;

        bool operator== (const TrimRecord& other) const;
        bool operator!= (const TrimRecord& other) const { return !(*this == other); }
    };

    /** Refusal to write trims that are not exactly the records of configurations 3, 4 and 6. */
    struct Invalid : std::exception
    {
    };

    /** Records for configurations 3 and 4 with -3 dB height and surround trims, and for 6 with -1.5 dB. */
    Trims();

    bool IsValid() const;

    void ProcessArchive (Archive& archive) override;
    bool Equals (const Item& other) const override { return equalsAs (*this, other); }
    bool operator== (const Trims& other) const;

    Optional<long long> samplePosition;
    std::map<SpeakerConfig, TrimRecord> trimRecords;
};

/** Walks a record's fields, then end(). */
Archive& operator% (Archive& archive, Trims::TrimRecord& record);

} // namespace Comms
} // namespace Dolby
