#pragma once

#include "comms/AccessError.h"
#include "comms/Client.h"
#include "comms/ConnectResponse.h"
#include "comms/Item.h"
#include "comms/MessageType.h"
#include "comms/ReceivedStatus.h"
#include "comms/RequestId.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace Dolby
{
namespace Comms
{

/** Reassembles frames from received chunks and reads their fields. The peer is not trusted: a
    declared length outside 8 to 16 MiB, or a read past the end of the current frame, fails with a
    runtime error (a protocol error, which ends the connection), and a count or length is checked
    against the frame's remaining bytes before anything is allocated for it. */
class MessageReader
{
public:
    static constexpr std::uint32_t minimumFrameLength = 8;
    static constexpr std::uint32_t maximumFrameLength = 16u * 1024u * 1024u;

    void Append (const char* data, size_t n);

    /** True when a complete frame is at the buffer's start. A frame read to its end is dropped first. */
    bool HasMessage();

    void Read (int& value);
    void Read (unsigned int& value);
    void Read (MessageType& value);
    void Read (AccessError& value);
    void Read (ConnectResponse& value);
    void Read (ReceivedStatus& value);
    void Read (Client::WriteAccess& value);
    void Read (RequestId& value);
    void Read (Item::Id& value);
    void Read (long long& value);
    void Read (unsigned long long& value);
    void Read (std::string& value);
    void Read (std::set<unsigned long>& channels);
    unsigned ReadUInt32();

    /** Answers n bytes at the read position and advances past them and their padding. */
    const char* GetData (size_t n);

    /** Answers the rest of the current frame and advances to its end. */
    const char* GetDataRemaining();

    /** Bytes of the current frame not yet read. */
    size_t GetRemaining() const { return declaredLength - readPosition; }

    /** Fails unless the frame still holds count elements of elementSize bytes each. */
    void CheckCount (std::uint64_t count, size_t elementSize) const;

    /** Moves to the end of the current frame, whatever its handler read. */
    void SkipToFrameEnd() { readPosition = declaredLength; }

    /** Forgets every byte received, as at a new connection. */
    void Clear();

    void StoreReadIndex() { savedPosition = readPosition; }
    void RestoreReadIndex()
    {
        readPosition = savedPosition;
        savedPosition = 0;
    }

private:
    const char* take (size_t n, size_t advance);
    std::uint32_t readWord();

    std::vector<char> buffer;
    std::uint32_t declaredLength = 0;
    size_t readPosition = 0;
    size_t savedPosition = 0;
};

} // namespace Comms
} // namespace Dolby
