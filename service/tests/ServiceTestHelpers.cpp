#include "ServiceTestHelpers.h"

#include "testing/MessagePump.h"

#include <arpa/inet.h>
#include <cerrno>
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
    const auto got = recv (descriptor, &byte, 1, MSG_DONTWAIT | MSG_PEEK);
    return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

juce::TextButton* buttonNamed (juce::Component& window, const juce::String& text)
{
    for (auto* child : window.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child);
            button != nullptr && button->getButtonText() == text)
            return button;

    return nullptr;
}

VexaAlertWindow* waitForAlert (const juce::String& title, const juce::String& messagePart)
{
    const auto current = [&]() -> VexaAlertWindow*
    {
        auto* shown = dynamic_cast<VexaAlertWindow*> (juce::Component::getCurrentlyModalComponent());
        return shown != nullptr && shown->getName() == title && shown->getMessageText().contains (messagePart)
                   ? shown
                   : nullptr;
    };

    pumpUntil ([&] { return current() != nullptr; });
    return current();
}
} // namespace corvane::test
