/*
 * Opens a close-on-exec pipe and gives each end to a Socket; if pipe2 fails, both ends stay -1.
 */
#include "connection/Pipe.h"

#include <fcntl.h>
#include <unistd.h>

namespace Dolby
{
namespace Comms_Connection
{

Pipe::Pipe()
{
    int ends[2] = {-1, -1};
    if (::pipe2 (ends, O_CLOEXEC) == 0)
    {
        readEnd = Socket (ends[0]);
        writeEnd = Socket (ends[1]);
    }
}

} // namespace Comms_Connection
} // namespace Dolby
