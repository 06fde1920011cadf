#pragma once

namespace corvane::test
{
class SimulatedUacDevice;

/** What a flagship holds when it leaves the factory, given to the host's simulated flagships so
    that the service (and the mock trees written from it) sees a device as a user gets it: every
    channel's room-correction memory holds the default bands (eight parametric bands at 0 dB,
    the others bypassed, the fixed shelves in bands 17 to 19) with their coefficients and a
    crossover that is off, and slot 0 holds one named profile, the active one. */
struct FlagshipFactoryState
{
    static void apply (SimulatedUacDevice& device);

    /** The name of the profile a new flagship holds. */
    static constexpr const char* profileName = "DEFAULT";
};
} // namespace corvane::test
