#pragma once

#include <cstdint>

/** Where a knob cell goes in its set: a position, and whether it joins the cell already at that
    position as a peer. */
struct KnobIndex
{
    KnobIndex (int32_t positionToUse = 0, uint8_t peerFlag = 0)
        : position (positionToUse)
        , peer (peerFlag)
    {
    }

    bool operator== (const KnobIndex& other) const { return position == other.position && peer == other.peer; }
    bool operator!= (const KnobIndex& other) const { return !operator== (other); }

    int32_t position;

    /** 1: add the cell as a peer of the cell with the same index. */
    uint8_t peer;
};
