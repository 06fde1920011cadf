/*
 * Reads a file's bytes through a single POSIX descriptor, within limits. read opens the file
 * without blocking, uses fstat on that descriptor to require a regular file within the size cap,
 * and then reads into a buffer one byte larger than that size. Descriptor closes the descriptor on
 * every return or exception, and refuse logs each reason and yields no value.
 */
#include "state/BoundedFileReader.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace shared
{
namespace
{
/** Closes the descriptor when the read ends, however it ends. */
struct Descriptor
{
    explicit Descriptor (int d)
        : fd (d)
    {
    }

    ~Descriptor()
    {
        if (fd >= 0)
            ::close (fd);
    }

    Descriptor (const Descriptor&) = delete;
    Descriptor& operator= (const Descriptor&) = delete;

    const int fd;
};

std::optional<juce::MemoryBlock> refuse (const juce::String& reason)
{
    juce::Logger::writeToLog (reason);
    return std::nullopt;
}

juce::String systemError()
{
    return std::strerror (errno);
}
} // namespace

std::optional<juce::MemoryBlock> BoundedFileReader::read (const juce::File& file, juce::int64 maximumSize,
                                                          const juce::String& kind)
{
    const auto path = file.getFullPathName();
    // Example: "profile file" becomes "Profile file", for messages that begin with the kind.
    const auto capitalised = kind.substring (0, 1).toUpperCase() + kind.substring (1);

    try
    {
        // O_NONBLOCK keeps open from waiting on a FIFO that has no writer. O_CLOEXEC keeps the
        // descriptor out of child processes.
        const Descriptor descriptor (::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));

        if (descriptor.fd < 0)
            return refuse ("Cannot open " + kind + " " + path + ": " + systemError());

        struct stat info;

        if (::fstat (descriptor.fd, &info) != 0)
            return refuse ("Cannot examine " + kind + " " + path + ": " + systemError());

        if (!S_ISREG (info.st_mode))
            return refuse ("Not a regular file, not read as a " + kind + ": " + path);

        // The size comes from the opened descriptor, so renaming another file onto the path after
        // open cannot change what was checked.
        if ((juce::int64) info.st_size > maximumSize)
            return refuse (capitalised + " too large: " + juce::String ((juce::int64) info.st_size));

        // One byte more than the size checked shows a file that grew while it was read.
        juce::MemoryBlock content ((size_t) info.st_size + 1);
        size_t total = 0;

        while (total < content.getSize())
        {
            const auto n =
                ::read (descriptor.fd, static_cast<char*> (content.getData()) + total, content.getSize() - total);

            // End of file. A file that shrank simply yields fewer bytes.
            if (n == 0)
                break;

            if (n < 0)
            {
                // A read interrupted by a signal is retried rather than treated as a failure.
                if (errno == EINTR)
                    continue;

                return refuse ("Cannot read " + kind + " " + path + ": " + systemError());
            }

            total += (size_t) n;
        }

        // Example: st_size is 10 and the buffer is 11. Getting an eleventh byte means the file
        // grew after fstat.
        if (total > (size_t) info.st_size)
            return refuse (capitalised + " changed while it was read: " + path);

        content.setSize (total);
        return content;
    }
    catch (const std::bad_alloc&)
    {
        return refuse ("Not enough memory to read " + kind + " " + path);
    }
}
} // namespace shared
