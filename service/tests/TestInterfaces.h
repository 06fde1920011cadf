#pragma once

#include "Device/USB/Common/UacUsbDeviceInterface.h"
#include "Device/USB/Common/UsbDeviceInterfaceFactory.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace CorvaneDevices
{
class Device;
}

namespace corvane::test
{
/** What the test interfaces did, in order ("init VEXA-T 1.1.4", "stop ...", "close ...",
    "destroy ..."), and what the next ones should do. */
struct InterfaceJournal
{
    static juce::StringArray& events();

    /** When set, the next create function returns nothing. */
    static bool& createNothing();

    /** When set, the next create function throws. */
    static bool& createThrows();

    /** When set, the next init registers its command and then throws. */
    static bool& initThrows();

    /** The error function the last compact interface was given. */
    static UsbDeviceInterfaceFactory::ErrorFunction& lastErrorFunction();

    /** The device of the last compact interface. */
    static CorvaneDevices::Device*& lastCompactDevice();

    /** The command handler of the last initialised interface ran this often. */
    static int& commandRuns();
};

/** An interface without a device, for tests that need only its value models. */
class BareInterface : public UsbDeviceInterface
{
public:
    BareInterface()
        : UsbDeviceInterface ("Bare", "1.0.0")
    {
    }

    void init (shared::Device&, shared::CommandManager*, corvane::network::MessageBroadcaster&) override {}
    void close() override {}
    uint16_t getDeviceReleaseNumber() const override { return 0; }
    uint32_t getVidPid() const override { return 0; }
    int getDeviceType() const override { return 0; }

    /** Registers a float range model from `min` to `max` with no interval. */
    std::shared_ptr<shared::ValueModel> createRange (double min, double max);
};

/** A USB Audio Class interface that records its life and registers command 0 on init. */
class TestUacInterface : public UacUsbDeviceInterface
{
public:
    explicit TestUacInterface (UacLib::UsbDevice* device);
    ~TestUacInterface() override;

    static std::unique_ptr<UsbDeviceInterface> create (UacLib::UsbDevice* device);

    void init (shared::Device&, shared::CommandManager*, corvane::network::MessageBroadcaster&) override;
    void close() override;
};

/** A libusb-kind interface over the vendor layer's device. */
class TestCompactInterface : public UsbDeviceInterface
{
public:
    TestCompactInterface (CorvaneDevices::Device* device, UsbDeviceInterfaceFactory::ErrorFunction onError);
    ~TestCompactInterface() override;

    static std::unique_ptr<UsbDeviceInterface> create (CorvaneDevices::Device* device,
                                                       UsbDeviceInterfaceFactory::ErrorFunction onError);

    void init (shared::Device&, shared::CommandManager*, corvane::network::MessageBroadcaster&) override;
    void close() override;
    void stop() override;
    uint16_t getDeviceReleaseNumber() const override;
    uint32_t getVidPid() const override;
    int getDeviceType() const override { return 1; }

private:
    CorvaneDevices::Device* device;
};

/** Registers a create function for its lifetime and puts back whatever the key held before. */
template <typename Registry, typename Function> class ScopedRegistration
{
public:
    ScopedRegistration (Registry& registryToUse, UsbDeviceInterfaceFactory::registredDeviceId keyToUse,
                        Function function)
        : registry (registryToUse)
        , key (keyToUse)
    {
        if (const auto found = registry.find (key); found != registry.end())
            previous = found->second;

        registry[key] = function;
    }

    ~ScopedRegistration()
    {
        if (previous)
            registry[key] = *previous;
        else
            registry.erase (key);
    }

private:
    Registry& registry;
    UsbDeviceInterfaceFactory::registredDeviceId key;
    std::optional<Function> previous;
};

/** The test product ids: a USB Audio Class test device and the compact device. */
constexpr uint16_t testUacProductId = 0x0F01;
constexpr uint16_t compactProductId = 0x0013;
} // namespace corvane::test
