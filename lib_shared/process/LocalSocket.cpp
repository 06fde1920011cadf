/*
 * Opens Unix-domain stream sockets: listenAt and connectTo both build the address with makeAddress
 * and create a close-on-exec socket, and on any failure they close it and return -1 with a
 * message.
 */
#include "process/LocalSocket.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace shared
{
namespace
{
juce::String errorText()
{
    return juce::String (std::strerror (errno));
}

bool makeAddress (const juce::File& file, sockaddr_un& address, juce::String& error)
{
    const auto path = file.getFullPathName().toStdString();
    address = {};
    address.sun_family = AF_UNIX;

    // The path needs room for its terminating NUL, so a path as long as sun_path is refused too.
    if (path.size() >= sizeof (address.sun_path))
    {
        error = "socket path too long: " + file.getFullPathName();
        return false;
    }

    std::memcpy (address.sun_path, path.c_str(), path.size() + 1);
    return true;
}
} // namespace

int LocalSocket::listenAt (const juce::File& file, juce::String& error)
{
    sockaddr_un address;

    if (!makeAddress (file, address, error))
        return -1;

    struct stat info
    {
    };

    // lstat does not follow links, so a link at the path counts as not a socket and is refused.
    if (lstat (address.sun_path, &info) == 0)
    {
        if (!S_ISSOCK (info.st_mode))
        {
            error = file.getFullPathName() + " exists and is not a socket";
            return -1;
        }

        // bind fails while the file exists, so the old socket file is removed first.
        unlink (address.sun_path);
    }

    const auto descriptor = socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);

    if (descriptor < 0)
    {
        error = "cannot create a socket: " + errorText();
        return -1;
    }

    // Created without rights for anyone else, so no other user can connect in between.
    const auto oldMask = umask (0177);
    const auto bound = bind (descriptor, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0;
    // The mask is restored at once, so later files of the process get their usual rights.
    umask (oldMask);

    // chmod sets 0600 once more after bind; listen keeps a backlog of up to 8 pending connections.
    if (!bound || chmod (address.sun_path, 0600) != 0 || listen (descriptor, 8) != 0)
    {
        // The message is built before close, which could change errno.
        error = "cannot listen on " + file.getFullPathName() + ": " + errorText();
        close (descriptor);
        return -1;
    }

    return descriptor;
}

int LocalSocket::connectTo (const juce::File& file, juce::String& error)
{
    sockaddr_un address;

    if (!makeAddress (file, address, error))
        return -1;

    const auto descriptor = socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);

    if (descriptor < 0)
    {
        error = "cannot create a socket: " + errorText();
        return -1;
    }

    if (connect (descriptor, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0)
    {
        error = "cannot connect to " + file.getFullPathName() + ": " + errorText();
        close (descriptor);
        return -1;
    }

    return descriptor;
}
} // namespace shared
