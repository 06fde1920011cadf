#pragma once

#include "comms/Optional.h"
#include "comms/SingleItem.h"

#include <cstdint>

namespace Dolby
{
namespace Comms
{

/** Item 15: the renderer's recording state and bounded-recording range. */
class Recording : public SingleItem<15, Item::WRITE_ACCESS_FREE>
{
public:
    /** Renderer-defined values, carried as a 32-bit integer; 2 may not be written. */
    enum RecordingState : std::int32_t
    {
    };

    struct BoundedRecording
    {
        bool enabled = false;
        Optional<unsigned long long> inSamplePosition;
        Optional<unsigned long long> outSamplePosition;

        bool operator== (const BoundedRecording& other) const;
    };

    /** Refusal to write an unwritable state or an enabled range without a start or with an end not
        after its start. */
    struct Invalid : std::exception
    {
    };

    bool IsValid() const;

    void ProcessArchive (Archive& archive) override;
    bool Equals (const Item& other) const override { return equalsAs (*this, other); }
    bool operator== (const Recording& other) const;

    Optional<RecordingState> recordingState;
    Optional<BoundedRecording> boundedRecording;
};

/** Walks the range's fields, then end(). */
Archive& operator% (Archive& archive, Recording::BoundedRecording& range);

} // namespace Comms
} // namespace Dolby
