/*
 * Replaces a file's content through a temporary file beside it. createTemporary opens a fresh
 * hidden name exclusively, and writeAll pushes every byte through write. replaceWithData then
 * flushes, closes and renames the temporary over the target only when each step succeeded, and
 * unlinks the temporary otherwise. replaceWithText encodes the text into memory first and hands
 * the bytes to the same path.
 */
#include "state/FileReplacer.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace shared
{
namespace
{
juce::Result failure (const juce::String& what, const juce::File& file)
{
    // Reads errno when it is called, so it must come straight after the failing system call,
    // before anything else can change errno.
    return juce::Result::fail (what + " " + file.getFullPathName() + ": " + juce::String (std::strerror (errno)));
}

bool writeAll (int fd, const char* bytes, size_t size)
{
    while (size > 0)
    {
        // write may take fewer bytes than asked; the loop advances past what was written and asks
        // again, and a call interrupted by a signal is repeated.
        const auto n = ::write (fd, bytes, size);

        if (n < 0)
        {
            if (errno == EINTR)
                continue;

            return false;
        }

        bytes += n;
        size -= (size_t) n;
    }

    return true;
}

/** Creates a temporary file of a name no other writer uses, beside `target`. */
int createTemporary (const juce::File& target, juce::File& temporary)
{
    // O_EXCL makes open fail with EEXIST when the random name already exists, so only that case
    // tries a new name; any other error returns its negative descriptor at once, and 100
    // collisions return -1.
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        temporary =
            target.getSiblingFile ("." + target.getFileName() + "." +
                                   juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()) + ".tmp");
        const int fd = ::open (temporary.getFullPathName().toRawUTF8(),
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);

        if (fd >= 0 || errno != EEXIST)
            return fd;
    }

    return -1;
}
} // namespace

juce::Result FileReplacer::replaceWithData (const juce::File& target, const void* data, size_t size)
{
    juce::File temporary;
    const int fd = createTemporary (target, temporary);

    if (fd < 0)
        return failure ("Cannot create a temporary file for", target);

    auto result = juce::Result::ok();

    if (!writeAll (fd, static_cast<const char*> (data), size))
        result = failure ("Cannot write", temporary);
    else if (::fsync (fd) != 0)
        result = failure ("Cannot flush", temporary);

    // A close error is reported only when nothing failed before, so the first reason is kept; the
    // descriptor is closed on every path past creation.
    if (::close (fd) != 0 && result.wasOk())
        result = failure ("Cannot close", temporary);

    // The temporary sits in the target's own directory, so rename replaces the target in one step
    // and a reader sees either the old or the new content.
    if (result.wasOk() && ::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
        result = failure ("Cannot replace", target);

    // Every failure, a failed rename included, removes the temporary, so no hidden file is left
    // beside the target.
    if (result.failed())
        ::unlink (temporary.getFullPathName().toRawUTF8());

    return result;
}

juce::Result FileReplacer::replaceWithText (const juce::File& target, const juce::String& text, const char* lineEnd)
{
    juce::MemoryOutputStream bytes;
    bytes.writeText (text, false, false, lineEnd);
    return replaceWithData (target, bytes.getData(), bytes.getDataSize());
}
} // namespace shared
