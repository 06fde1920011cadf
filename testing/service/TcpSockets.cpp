/*
 * Matches the kernel's IPv4 TCP table to the descriptors of a process through socket inodes, both
 * read from /proc. `endLinksAtFarEnd` uses both: it first picks the local ports of this process's
 * established links to `farPort`. It then takes the far process's matching sockets, copies their
 * descriptors through a pidfd, and shuts each one down.
 */
#include "TcpSockets.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace corvane::test
{
std::vector<TcpSocket> tcpSockets()
{
    std::vector<TcpSocket> sockets;
    std::ifstream table ("/proc/net/tcp");
    std::string line;

    // "sl local_address rem_address st ... inode": addresses as hex address ":" hex port.
    while (std::getline (table, line))
    {
        auto fields = juce::StringArray::fromTokens (juce::String (line), " ", "");
        fields.removeEmptyStrings();

        // The header row has no ':' in its second field, and a row needs at least ten fields for
        // the inode to sit at index 9.
        if (fields.size() <= 9 || !fields[1].containsChar (':'))
            continue;

        TcpSocket socket;
        // The port follows the ':' in hex: "0100007F:1F90" gives 0x1F90, which is 8080.
        socket.localPort = fields[1].fromFirstOccurrenceOf (":", false, false).getHexValue32();
        socket.remotePort = fields[2].fromFirstOccurrenceOf (":", false, false).getHexValue32();
        socket.state = fields[3].getHexValue32();
        socket.inode = fields[9];
        sockets.push_back (socket);
    }

    return sockets;
}

std::map<juce::String, int> socketDescriptors (pid_t pid)
{
    std::map<juce::String, int> descriptors;

    if (pid <= 0)
        return descriptors;

    std::error_code error;

    for (const auto& link : std::filesystem::directory_iterator ("/proc/" + std::to_string (pid) + "/fd", error))
    {
        char target[256] = {};

        // readlink writes no terminator; the zeroed buffer and the size less one keep `target`
        // terminated.
        if (readlink (link.path().c_str(), target, sizeof (target) - 1) <= 0)
            continue;

        // A target such as "socket:[12345]" is keyed by "12345", with the descriptor number taken
        // from the link's file name.
        if (const juce::String text (target); text.startsWith ("socket:["))
            descriptors[text.fromFirstOccurrenceOf ("[", false, false).upToFirstOccurrenceOf ("]", false, false)] =
                juce::String (link.path().filename().string()).getIntValue();
    }

    return descriptors;
}

int endLinksAtFarEnd (pid_t farEnd, int farPort)
{
    const auto sockets = tcpSockets();
    const auto ours = socketDescriptors (getpid());
    const auto theirs = socketDescriptors (farEnd);
    std::set<int> ourPorts;

    for (const auto& socket : sockets)
        if (socket.state == TcpSocket::established && socket.remotePort == farPort && ours.count (socket.inode) != 0)
            ourPorts.insert (socket.localPort);

    // This fails when the process is gone or cannot be traced, and then no link is ended.
    const auto process = (int) syscall (SYS_pidfd_open, farEnd, 0);

    if (process < 0)
        return 0;

    int ended = 0;

    for (const auto& socket : sockets)
    {
        const auto held = theirs.find (socket.inode);

        if (socket.state != TcpSocket::established || socket.localPort != farPort ||
            ourPorts.count (socket.remotePort) == 0 || held == theirs.end())
            continue;

        // The copy refers to the far process's own socket, so the shutdown ends that link. Closing
        // the copy afterwards leaves the far process's descriptor open.
        if (const auto copy = (int) syscall (SYS_pidfd_getfd, process, held->second, 0); copy >= 0)
        {
            if (::shutdown (copy, SHUT_RDWR) == 0)
                ++ended;

            ::close (copy);
        }
    }

    ::close (process);
    return ended;
}
} // namespace corvane::test
