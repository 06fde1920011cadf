// A change made at the device's front panel reaches every client as a change record (105), and
// the service does not write it back to the device.

#include "FlagshipWithTwoClients.h"

namespace corvane::test
{
using FrontPanel = FlagshipWithTwoClients;

TEST_F (FrontPanel, AChangeAtTheDeviceReachesEveryClientAndIsNotWrittenBack)
{
    // The first output's volume turned to -30 dB at the device (unit 15, control 2, channel 0; a
    // 4-byte control, as the service reads it).
    command ("front-panel " + location + " 15 2 0 " + juce::String (-30 * 256) + " 4");

    ASSERT_TRUE (waitForVolumeAtBoth (-30.0));
    EXPECT_EQ ((double) volumeAtA[shared::IDs::value], -30.0);
    EXPECT_EQ ((double) volumeAtB[shared::IDs::value], -30.0);
    pumpFor (500); // room for a write-back, which must not come

    EXPECT_EQ (setCurRequests().size(), 0) << "the device's own change went back to it";
}
} // namespace corvane::test
