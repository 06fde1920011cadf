/*
 * Finds, reads and replaces the stored endpoint file under the user's configuration folder. Folder
 * builds the path from the environment and creates both folder levels, and Read and Write take the
 * folder it returns. Read checks the file's type and size through the same descriptor it reads,
 * then reads in chunks. Write fills a hidden temporary file beside the target, syncs it and
 * renames it over the target. Failures become runtime errors that carry errno's text.
 */
#include "comms/RegistryFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace Dolby
{
namespace Comms
{

namespace
{
/** The folder, made when missing; false when it cannot be made or something else has its name. */
bool EnsureFolder (const std::string& path)
{
    // An existing entry is accepted only when stat reports a directory; stat follows a link, so a
    // link to a directory passes too.
    if (::mkdir (path.c_str(), 0700) == 0)
        return true;
    struct stat info;
    return errno == EEXIST && ::stat (path.c_str(), &info) == 0 && S_ISDIR (info.st_mode);
}

std::runtime_error Failure (const std::string& what, const std::string& path)
{
    // The message reads errno, so this must be built straight after the failing call, before
    // another call can change it.
    return std::runtime_error (what + " " + path + ": " + std::strerror (errno));
}

/** Closes the descriptor when it leaves the scope. */
struct Descriptor
{
    explicit Descriptor (int fd)
        : value (fd)
    {
    }
    ~Descriptor()
    {
        if (value >= 0)
            ::close (value);
    }
    Descriptor (const Descriptor&) = delete;
    Descriptor& operator= (const Descriptor&) = delete;
    int value;
};
} // namespace

std::optional<std::string> RegistryFile::Folder()
{
    // A relative XDG_CONFIG_HOME is to be ignored, as the XDG rules say.
    std::string base;
    const char* configHome = std::getenv ("XDG_CONFIG_HOME");
    const char* home = std::getenv ("HOME");
    if (configHome != nullptr && configHome[0] == '/')
        base = configHome;
    else if (home != nullptr && home[0] == '/')
        base = std::string (home) + "/.config";
    else
        return std::nullopt;

    const std::string folder = base + "/" + folderName;
    // Each level is made on its own with mode 0700, so base is created when missing but its
    // parents are not.
    if (!EnsureFolder (base) || !EnsureFolder (folder))
        return std::nullopt;
    return folder;
}

std::optional<std::string> RegistryFile::Read (const std::string& folder)
{
    const std::string path = folder + "/" + fileName;
    // Opened once, without following a link and without waiting on a pipe, and checked through the
    // same descriptor that is read.
    Descriptor file (::open (path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.value < 0)
    {
        // A missing file gives none; any other open error throws, including the one O_NOFOLLOW
        // raises for a link.
        if (errno == ENOENT)
            return std::nullopt;
        throw Failure ("cannot open", path);
    }
    struct stat info;
    if (::fstat (file.value, &info) != 0)
        throw Failure ("cannot examine", path);
    if (!S_ISREG (info.st_mode))
        throw std::runtime_error (path + " is not a regular file");
    // This early check rejects a large file before reading; the check inside the loop still stops
    // a file that grows while it is read.
    if (static_cast<std::size_t> (info.st_size) > maxSize)
        throw std::runtime_error (path + " is larger than " + std::to_string (maxSize) + " bytes");

    std::string text;
    char chunk[1024];
    for (;;)
    {
        const ssize_t count = ::read (file.value, chunk, sizeof (chunk));
        // An interrupted read is retried rather than treated as a failure.
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            throw Failure ("cannot read", path);
        if (count == 0)
            return text;
        text.append (chunk, static_cast<std::size_t> (count));
        if (text.size() > maxSize)
            throw std::runtime_error (path + " is larger than " + std::to_string (maxSize) + " bytes");
    }
}

void RegistryFile::Write (const std::string& folder, const std::string& text)
{
    const std::string path = folder + "/" + fileName;
    std::string temporary = folder + "/." + fileName + ".XXXXXX";
    Descriptor file (::mkostemp (temporary.data(), O_CLOEXEC));
    if (file.value < 0)
        throw Failure ("cannot create a file beside", path);

    bool written = true;
    for (std::size_t done = 0; written && done < text.size();)
    {
        const ssize_t count = ::write (file.value, text.data() + done, text.size() - done);
        if (count < 0 && errno == EINTR)
            continue;
        // A failed or zero-byte write ends the loop, and then the sync and the rename are skipped.
        written = count > 0;
        done += written ? static_cast<std::size_t> (count) : 0;
    }
    // The data is synced before the rename, so the target name only ever points to a fully written
    // file; on any failure the temporary file is unlinked.
    if (!written || ::fsync (file.value) != 0 || ::rename (temporary.c_str(), path.c_str()) != 0)
    {
        const auto failure = Failure ("cannot store", path);
        ::unlink (temporary.c_str());
        throw failure;
    }
}

} // namespace Comms
} // namespace Dolby
