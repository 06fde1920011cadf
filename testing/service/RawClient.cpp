#include "RawClient.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdint>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace corvane::test
{
RawClient::RawClient (const char* sourceAddress, int port)
{
    descriptor = socket (AF_INET, SOCK_STREAM, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    inet_pton (AF_INET, sourceAddress, &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons ((uint16_t) port);
    inet_pton (AF_INET, "127.0.0.1", &to.sin_addr);
    // True only when socket, bind and connect all succeed; a failed socket skips bind and connect.
    connected = descriptor >= 0 && bind (descriptor, reinterpret_cast<sockaddr*> (&from), sizeof (from)) == 0 &&
                connect (descriptor, reinterpret_cast<sockaddr*> (&to), sizeof (to)) == 0;
}

RawClient::~RawClient()
{
    if (descriptor >= 0)
        close (descriptor);
}

bool RawClient::isClosedByServer() const
{
    char byte;
    // MSG_PEEK leaves any waiting byte unread, and MSG_DONTWAIT returns at once instead of
    // blocking.
    const auto got = recv (descriptor, &byte, 1, MSG_DONTWAIT | MSG_PEEK);
    // 0 is an orderly close, and EAGAIN means open with nothing pending. Any other error, such as
    // a reset or a descriptor of -1, counts as closed.
    return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}
} // namespace corvane::test
