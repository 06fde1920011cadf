#pragma once

#include "HostProcess.h"
#include "MonotonicClock.h"
#include "ProgramSandbox.h"
#include "ServiceClient.h"

#include <gtest/gtest.h>

#include <memory>

namespace corvane::test
{
/** GoogleTest fixture of the end-to-end scenarios: a sandbox, the test host started in it and
    connected to its control socket, and helpers to plug devices and connect clients. Skips when
    the zeroconf daemon is unusable. The host is asked to quit at the end (and killed if it does
    not). */
class HostTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    /** Sends a control line and expects "ok"; returns the reply. */
    HostControl::Reply command (const juce::String& line);

    /** How many plugged devices the service has opened and published (the host's `devices`). */
    int publishedCount();

    /** Sends a `plug ...` line and waits until the service has published one device more. */
    bool plugAndWaitForPublication (const juce::String& plugLine);

    /** A client of the host's service, connected and holding the whole tree. */
    std::unique_ptr<ServiceClient> connectClient (const juce::String& name = "Test client");

    /** Passes a marker through the host's service from each client in turn, then pumps until
        every client's mirror holds the last one (HostMarker): a known point after which nothing
        that the clients sent before, nor anything the service did about it, is still on its way.
        False when a marker did not come back within the generous bound. */
    static bool passMarkers (std::initializer_list<ServiceClient*> clients);

    /** Pumps until every client's mirror holds `count` devices. */
    static bool waitForDevices (std::initializer_list<ServiceClient*> clients, int count);

    ProgramSandbox sandbox{"host"};
    std::unique_ptr<HostProcess> host;
};
} // namespace corvane::test
