#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <sys/types.h>
#include <vector>

namespace corvane::test
{
/** One IPv4 TCP socket of the kernel's table of this network namespace (Linux). */
struct TcpSocket
{
    static constexpr int established = 0x01;
    static constexpr int listening = 0x0A;

    int localPort = 0;
    int remotePort = 0;
    int state = 0;
    juce::String inode;
};

/** Every IPv4 TCP socket of this network namespace, as the kernel lists them. */
std::vector<TcpSocket> tcpSockets();

/** The sockets a process holds: each socket inode with the number of a descriptor of it (none
    when the process is gone). */
std::map<juce::String, int> socketDescriptors (pid_t pid);

/** Ends, from the far side, every TCP link this process holds to farPort of the process farEnd:
    the socket farEnd holds for each is shut down for reading and writing, as a program shuts down
    a link it gives up (a peer that does not take what is sent), taken over for that with
    pidfd_getfd. The program there sees its link end as it would then, and this process sees its
    stream end. Needs the right to trace farEnd (a child of this process, or root). Returns how
    many links were ended. */
int endLinksAtFarEnd (pid_t farEnd, int farPort);
} // namespace corvane::test
