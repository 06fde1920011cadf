#pragma once

#include "TestInterfaces.h"

#include "polling/UacStateSynchroniser.h"
#include "testing/LogCapture.h"
#include "testing/uac/SimulatedUacDevice.h"
#include "testing/uac/SimulatedUacProfiles.h"
#include "uac/UsbAudioDevice.h"
#include "usb/UsbDevices.h"

#include <gtest/gtest.h>

namespace corvane::test
{
/** The simulated flagship, open, with its UAC2 model, the change register's synchroniser, a
    device's value models and a `State` tree, for tests of one control model at a time. */
class FlagshipModelTest : public ::testing::Test
{
public:
    using Bytes = SimulatedUacDevice::Bytes;

    FlagshipModelTest();

    UacLib::UacAudioUnitBase* unit (uint8_t id) const { return audio->getAudioUnitWithId (id); }

    /** The SET CUR requests of a unit (and selector), in order. */
    std::vector<SimulatedUacRequest> sets (uint8_t unitId, std::optional<uint8_t> selector = {}) const;

    /** The GET CUR requests of a unit (and selector), in order. */
    std::vector<SimulatedUacRequest> gets (uint8_t unitId, std::optional<uint8_t> selector = {}) const;

    /** Every class request sent, of any unit. */
    size_t classRequests() const { return simulated->countRequests (SimulatedUacRequestMatch::anyClassRequest()); }

    /** Reads the change register until no report is left. */
    void drainChanges();

    /** The `param` named `name` directly under `node`. */
    static juce::ValueTree param (const juce::ValueTree& node, const juce::String& name, int occurrence = 0);

    /** The child of `node` of that type whose `index` is `index`. */
    static juce::ValueTree indexed (const juce::ValueTree& node, const juce::Identifier& type, int index);

    /** A client's write of a param's value, as the publisher applies it. */
    static void clientWrites (juce::ValueTree param, const juce::var& value);

    /** Little-endian bytes of a value of the given width. */
    static Bytes le (int value, int width = 4);

    /** The signed little-endian value of a request's data. */
    static int valueOf (const SimulatedUacRequest& request);

    LogCapture log;
    UacLib::UsbDevices list{nullptr};
    SimulatedUacDevice* simulated = nullptr;
    std::unique_ptr<UacLib::UsbAudioDevice> audio;
    std::unique_ptr<UacLib::UacStateSynchroniser> synchroniser;
    BareInterface interface;
    shared::ValueModelService& service = interface.getValueModelService();
    juce::ValueTree state{"State"};
};
} // namespace corvane::test
