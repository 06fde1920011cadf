/*
 * Implements test USB device interfaces that append each lifecycle call to a process-wide journal,
 * so tests can check the order of init, stop, close and destroy. The journal accessors return
 * references to function-local statics, which are shared by every interface and every test and
 * change only when something writes to them. The create functions read and clear one-shot flags
 * with std::exchange, so a flag a test sets affects only the next creation, which then returns
 * nothing or throws. Both init paths register command 0 on the published device before an optional
 * throw, so a failing init has already registered a handler when it throws.
 */
#include "TestInterfaces.h"

#include "commands/CommandManager.h"
#include "devices/Device.h"
#include "model/IDs.h"
#include "usb/UsbDevice.h"

#include <Device.h>

#include <stdexcept>

namespace corvane::test
{
// A function-local static exists from its first use and keeps its contents across tests until a
// test clears it.
juce::StringArray& InterfaceJournal::events()
{
    static juce::StringArray list;
    return list;
}

bool& InterfaceJournal::createNothing()
{
    static bool flag = false;
    return flag;
}

bool& InterfaceJournal::createThrows()
{
    static bool flag = false;
    return flag;
}

bool& InterfaceJournal::initThrows()
{
    static bool flag = false;
    return flag;
}

// Holds the error function passed to the most recently constructed compact interface, so a test
// can call it directly later, from any thread.
UsbDeviceInterfaceFactory::ErrorFunction& InterfaceJournal::lastErrorFunction()
{
    static UsbDeviceInterfaceFactory::ErrorFunction function;
    return function;
}

// Not owned, and nothing resets it, so it stays set after that interface is destroyed.
CorvaneDevices::Device*& InterfaceJournal::lastCompactDevice()
{
    static CorvaneDevices::Device* device = nullptr;
    return device;
}

// Counts runs of the "Save To File" handler across all test interfaces; a test reads it to see
// whether a dispatched command reached a live handler.
int& InterfaceJournal::commandRuns()
{
    static int runs = 0;
    return runs;
}

namespace
{
void registerTestCommand (shared::Device& device, shared::CommandManager* commands)
{
    // Registers command id 0 on the device only when a command manager is given; the handler does
    // nothing but count.
    if (commands != nullptr)
        commands->registerHandler (device, 0, "Save To File",
                                   [] (shared::messages::CommandMessage<106>&) { ++InterfaceJournal::commandRuns(); });

    // std::exchange reads and clears the flag in one step, so only the first init after a test
    // sets it throws, and a retry of the same device succeeds. The throw comes after the
    // registration above.
    if (std::exchange (InterfaceJournal::initThrows(), false))
        throw std::runtime_error ("init failed");
}
} // namespace

// Builds a value-model tree of type range with value type "f" and one key child holding min, max,
// a default of 0 and an interval of 0, then has the service create the model. For example,
// createRange (-1, 1) gives a key with min -1, max 1 and default 0.
std::shared_ptr<shared::ValueModel> BareInterface::createRange (double min, double max)
{
    namespace IDs = shared::IDs;
    juce::ValueTree vm (IDs::vm);
    vm.setProperty (IDs::type, IDs::range, nullptr).setProperty (IDs::valType, "f", nullptr);
    vm.appendChild (juce::ValueTree (IDs::key)
                        .setProperty (IDs::min, min, nullptr)
                        .setProperty (IDs::max, max, nullptr)
                        .setProperty (IDs::defaultValue, 0.0, nullptr)
                        .setProperty (IDs::interval, 0.0, nullptr),
                    nullptr);
    return getValueModelService().createValueModel (vm);
}

// The interface takes the device's product name as its name and a fixed "1.0.0"; usbDevice is
// dereferenced here, so it must not be null.
TestUacInterface::TestUacInterface (UacLib::UsbDevice* usbDevice)
    : UacUsbDeviceInterface (usbDevice->getProductName(), "1.0.0", usbDevice)
{
}

TestUacInterface::~TestUacInterface()
{
    // Recorded in the destructor, so a test can see when the manager actually frees the interface
    // and not only when it closes it.
    InterfaceJournal::events().add ("destroy " + getName());
}

std::unique_ptr<UsbDeviceInterface> TestUacInterface::create (UacLib::UsbDevice* usbDevice)
{
    // createNothing is checked first, so if both flags are set this call consumes only
    // createNothing, and the throw happens on the next create.
    if (std::exchange (InterfaceJournal::createNothing(), false))
        return {};

    if (std::exchange (InterfaceJournal::createThrows(), false))
        throw std::runtime_error ("half built");

    return std::make_unique<TestUacInterface> (usbDevice);
}

void TestUacInterface::init (shared::Device& published, shared::CommandManager* commands,
                             corvane::network::MessageBroadcaster&)
{
    // Records the version from the published tree, for example "init A 1.1.4", which is not the
    // "1.0.0" passed to the constructor.
    InterfaceJournal::events().add ("init " + getName() + " " + published.tree[shared::IDs::version].toString());
    registerTestCommand (published, commands);
}

void TestUacInterface::close()
{
    InterfaceJournal::events().add ("close " + getName());
    UacUsbDeviceInterface::close();
}

TestCompactInterface::TestCompactInterface (CorvaneDevices::Device* deviceToUse,
                                            UsbDeviceInterfaceFactory::ErrorFunction onError)
    : UsbDeviceInterface (deviceToUse->getProductName(), "1.0.0")
    , device (deviceToUse)
{
    // The error function is kept in the journal, not in the interface; the interface keeps only
    // the device pointer.
    InterfaceJournal::lastErrorFunction() = std::move (onError);
    InterfaceJournal::lastCompactDevice() = deviceToUse;
}

TestCompactInterface::~TestCompactInterface()
{
    InterfaceJournal::events().add ("destroy " + getName());
}

std::unique_ptr<UsbDeviceInterface> TestCompactInterface::create (CorvaneDevices::Device* device,
                                                                  UsbDeviceInterfaceFactory::ErrorFunction onError)
{
    if (std::exchange (InterfaceJournal::createNothing(), false))
        return {};

    if (std::exchange (InterfaceJournal::createThrows(), false))
        throw std::runtime_error ("half built");

    return std::make_unique<TestCompactInterface> (device, std::move (onError));
}

void TestCompactInterface::init (shared::Device& tree, shared::CommandManager* commands,
                                 corvane::network::MessageBroadcaster&)
{
    InterfaceJournal::events().add ("init " + getName() + " " + tree.tree[shared::IDs::version].toString());
    registerTestCommand (tree, commands);
}

void TestCompactInterface::close()
{
    InterfaceJournal::events().add ("close " + getName());
    // Closes the vendor device directly; the interface does not own it.
    device->close();
}

void TestCompactInterface::stop()
{
    // Stop only records the call; the device is left untouched.
    InterfaceJournal::events().add ("stop " + getName());
}

uint16_t TestCompactInterface::getDeviceReleaseNumber() const
{
    return device->getVersionNumber();
}

uint32_t TestCompactInterface::getVidPid() const
{
    const auto id = device->getId();
    // Swaps the two 16-bit halves of a 32-bit id, so 0x12345678 becomes 0x56781234.
    return (id & 0xFFFF) << 16 | id >> 16;
}
} // namespace corvane::test
