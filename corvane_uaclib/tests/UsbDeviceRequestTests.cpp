/*
 * Checks how the UsbDevice facade hands sendRequest to its implementation. Requests from several
 * threads must run one at a time. Each transfer must run on the caller's own thread, with its
 * result and transferred length returned to that caller. A request sent from inside a transfer
 * must run at once. ScriptedDevice stands in for the implementation, and its transfer member
 * decides each result.
 */
#include "usb/UsbDevice.h"
#include "usb/UsbDeviceImplBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

using namespace UacLib;

namespace
{
/** A handle whose transfers run a function of the test's. */
class ScriptedDevice : public UsbDeviceImplBase
{
public:
    // Must be set before any request is sent; sendRequest calls it directly.
    std::function<ReturnStatus (UsbRequest&)> transfer;

    uint16_t getVid() const override { return 0x6B3E; }
    uint16_t getPid() const override { return 0x000E; }
    juce::String getUid() const override { return "1"; }
    juce::String getProductName() const override { return "Scripted"; }
    UsbDeviceDescriptor* getDeviceDescriptor() const override { return nullptr; }
    int getNumConfigurationDescriptors() const override { return 0; }
    std::unique_ptr<UsbConfigurationDescriptor> getConfigurationDescriptorAtIndex (unsigned int) const override
    {
        return nullptr;
    }
    std::unique_ptr<UsbConfigurationDescriptor> getCurrentConfigurationDescriptor() const override { return nullptr; }
    ReturnStatus open() override { return ReturnStatus::success; }
    ReturnStatus close() override { return ReturnStatus::success; }
    ReturnStatus sendRequest (UsbRequest& request) override { return transfer (request); }
    int getStatus() const override { return 0; }
};

// A fixed class request reading four bytes, used where the request's content does not matter.
UsbRequest cur()
{
    return UsbRequest (0xA1, 1, 0x0D00, 0x3A00, 4);
}
} // namespace

TEST (UsbDeviceRequests, RequestsFromSeveralThreadsRunOneAtATimeEachOnItsCallersThread)
{
    ScriptedDevice device;
    std::atomic<int> running{0}, mostAtOnce{0};

    // The status travels in wValue, so each caller can check it got its own transfer's result.
    device.transfer = [&] (UsbRequest& request)
    {
        // running counts the transfers in progress; mostAtOnce keeps the highest value seen, which
        // stays 1 only if no two transfers overlap.
        mostAtOnce = std::max (mostAtOnce.load(), ++running);
        // Yielding inside the transfer gives other callers the chance to enter, if the facade let
        // them.
        std::this_thread::yield();
        --running;
        return (ReturnStatus) request.getWValue();
    };

    std::vector<std::thread> callers;
    std::atomic<int> wrongResults{0};

    // Four threads send 200 requests each. Even-numbered threads expect success and odd ones
    // error, so any result delivered to the wrong caller is counted.
    for (int i = 0; i < 4; ++i)
        callers.emplace_back (
            [&, i]
            {
                const auto expected = i % 2 == 0 ? ReturnStatus::success : ReturnStatus::error;

                for (int n = 0; n < 200; ++n)
                {
                    UsbRequest request (0xA1, 1, (uint16_t) expected, 0, 4);

                    if (device.getFacade()->sendRequest (request) != expected)
                        ++wrongResults;
                }
            });

    for (auto& c : callers)
        c.join();

    EXPECT_EQ (0, wrongResults.load());
    EXPECT_EQ (1, mostAtOnce.load());

    // No thread in between: the transfer runs on the thread that sent the request.
    std::thread::id transferThread;
    device.transfer = [&] (UsbRequest& request)
    {
        transferThread = std::this_thread::get_id();
        // The length set inside the transfer must reach the caller's own request object.
        request.setLenDone (4);
        return ReturnStatus::exclusiveAccess;
    };

    auto request = cur();
    EXPECT_EQ (ReturnStatus::exclusiveAccess, device.getFacade()->sendRequest (request));
    EXPECT_EQ (std::this_thread::get_id(), transferThread);
    EXPECT_EQ (4u, request.getLenDone());
}

TEST (UsbDeviceRequests, ARequestSentFromInsideATransferRunsInPlace)
{
    ScriptedDevice device;
    std::thread::id outer, inner;
    int depth = 0;

    device.transfer = [&] (UsbRequest&)
    {
        // The first call sends a second request from inside the transfer; the test expects it to
        // complete, reaching depth 2 on the same thread as the outer call.
        if (++depth == 1)
        {
            outer = std::this_thread::get_id();
            auto nested = cur();
            return device.getFacade()->sendRequest (nested);
        }

        inner = std::this_thread::get_id();
        return ReturnStatus::exclusiveAccess;
    };

    auto request = cur();
    EXPECT_EQ (ReturnStatus::exclusiveAccess, device.getFacade()->sendRequest (request));
    EXPECT_EQ (2, depth);
    EXPECT_EQ (outer, inner);
}
