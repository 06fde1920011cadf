#pragma once

#include "HostTest.h"

#include <memory>

namespace corvane::test
{
/** A flagship plugged in at location 1100000 and two connected clients A and B, each holding the
    flagship in its mirror. */
class TwoClientScenario : public HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();

        if (IsSkipped() || HasFatalFailure())
            return;

        ASSERT_TRUE (plugAndWaitForPublication ("plug flagship e 114 " + location));
        a = connectClient ("A");
        b = connectClient ("B");
        ASSERT_TRUE (waitForDevices ({a.get(), b.get()}, 1));
    }

    void TearDown() override
    {
        a.reset();
        b.reset();
        HostTest::TearDown();
    }

    /** The flagship in the client's mirror. */
    juce::ValueTree device (const ServiceClient& client) const
    {
        return client.getDevice (juce::String (location.getHexValue32()));
    }

    const juce::String location{"1100000"};
    std::unique_ptr<ServiceClient> a, b;
};
} // namespace corvane::test
