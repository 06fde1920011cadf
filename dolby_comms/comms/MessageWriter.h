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
#include <utility>
#include <vector>

namespace Dolby
{
namespace Comms
{

/** Builds one frame: a length word filled in by Finalize, then big-endian fields, each a multiple of
    four bytes. */
class MessageWriter
{
public:
    MessageWriter();

    void Write (int value);
    void Write (unsigned int value);
    void Write (MessageType value);
    void Write (AccessError value);
    void Write (ConnectResponse value);
    void Write (ReceivedStatus value);
    void Write (Client::WriteAccess value);
    void Write (RequestId value);
    void Write (Item::Id value);
    void Write (long long value);
    void Write (unsigned long long value);
    /** u32 length, the bytes, zero padding to a multiple of four. */
    void Write (const std::string& value);
    /** u32 count, then the channel indices in ascending order. */
    void Write (const std::set<unsigned long>& channels);

    /** Appends four bytes and answers the offset they were written at. */
    size_t WriteUInt32 (const unsigned& value);

    /** Appends the length n and room for n bytes (padded), answering where the caller writes them
        before the next append. */
    char* WriteData (size_t n);

    /** Stores the frame's length and answers the whole frame, which the writer keeps owning. */
    std::pair<const char*, size_t> Finalize();

    void StoreWriteIndex() { savedPosition = position; }
    void RestoreWriteIndex() { position = savedPosition; }

private:
    char* append (size_t n);
    void writeWord (std::uint32_t value);

    std::vector<char> buffer;
    size_t position = 4;
    size_t savedPosition = 0;
};

} // namespace Comms
} // namespace Dolby
