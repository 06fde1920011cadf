#pragma once

namespace corvane::network
{
class NetworkController;

/** The handle through which device interfaces and their meter servers send: it names the
    program's network controller. */
struct MessageBroadcaster
{
    NetworkController* controller = nullptr;
};
} // namespace corvane::network
