#pragma once

#include "servus/Servus.h"

namespace corvane::network
{
/** Tells whether a zeroconf result means the system refused the program access to the local
    network. */
class NetworkPermissionsChecker
{
public:
    /** The dns_sd code of a request the system's policy refused. */
    static constexpr int policyDeniedError = servus::Servus::Result::POLICY_DENIED;

    /** False for the refused-by-policy code, true for every other code. */
    static bool hasNetworkingEntitlements (int code) noexcept { return code != policyDeniedError; }
};
} // namespace corvane::network
