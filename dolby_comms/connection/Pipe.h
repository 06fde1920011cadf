#pragma once

#include "connection/Socket.h"

namespace Dolby
{
namespace Comms_Connection
{

/** An anonymous pipe that wakes a thread waiting in select on its read end: another thread writes
    one byte. */
class Pipe
{
public:
    Pipe();

    /** The read end, to be watched by select. */
    int GetFileDescriptor() const { return readEnd.GetFileDescriptor(); }
    ssize_t Read (char* buffer, size_t size) { return readEnd.Read (buffer, size); }
    ssize_t Write (char* data, size_t size) { return writeEnd.Write (data, size); }

private:
    Socket readEnd;
    Socket writeEnd;
};

} // namespace Comms_Connection
} // namespace Dolby
