/*
 * Tests the USB device-interface layer: the factory registry's keyed look-up and key ordering, the
 * two value models every interface seeds its service with, and how a UAC interface takes its
 * identity from its USB device or reports neutral values without one. A subclass whose init does
 * nothing lets the base class be built directly, with or without a device. A helper lists a tree's
 * property names in index order, so a test can pin a description's exact shape.
 */
#include "TestInterfaces.h"

#include "Device/USB/Common/UacUsbDeviceInterface.h"
#include "Device/USB/Common/UsbDeviceInterfaceFactory.h"
#include "model/IDs.h"
#include "testing/uac/SimulatedUacDevice.h"
#include "usb/UsbDevices.h"

#include <gtest/gtest.h>

namespace IDs = shared::IDs;

namespace
{
// Concrete only so the base can be constructed; the name and minimum firmware passed here are what
// the identity test reads back.
struct BareInterface : UacUsbDeviceInterface
{
    explicit BareInterface (UacLib::UsbDevice* usbDevice)
        : UacUsbDeviceInterface ("Bare", "1.1.4", usbDevice)
    {
    }

    void init (shared::Device&, shared::CommandManager*, corvane::network::MessageBroadcaster&) override {}
};

// Names come out in property order, so comparing with a StringArray checks both which properties
// exist and their order; an invalid tree gives an empty array.
juce::StringArray propertyNames (const juce::ValueTree& tree)
{
    juce::StringArray names;

    for (int i = 0; i < tree.getNumProperties(); ++i)
        names.add (tree.getPropertyName (i).toString());

    return names;
}
} // namespace

TEST (UsbDeviceInterfaceFactory, FindsOnlyRegisteredKeysOfTheirOwnKind)
{
    using Factory = UsbDeviceInterfaceFactory;
    // The high half 0x6B3E0000 joined with the product id makes the vidPid; the kind is the key's
    // second part, so the same vidPid under another kind is a different key.
    const Factory::registredDeviceId compactKey{0x6B3E0000u | corvane::test::compactProductId,
                                                Factory::corvaneDeviceKind};
    // Puts the test create function into the shared registry under compactKey.
    corvane::test::ScopedRegistration<std::map<Factory::registredDeviceId, Factory::CorvaneDeviceCreateFunction>,
                                      Factory::CorvaneDeviceCreateFunction>
        registration (Factory::corvaneDeviceRegistry(), compactKey, &corvane::test::TestCompactInterface::create);

    EXPECT_TRUE (Factory::isRegistered (compactKey));
    // Same vidPid, other kind: not found, because the kind is part of the key.
    EXPECT_FALSE (Factory::isRegistered ({compactKey.vidPid, Factory::uacKind}));
    EXPECT_FALSE (Factory::isRegistered ({0x6B3E7777u, Factory::uacKind}));

    // A null device gives nothing, whatever the key.
    EXPECT_EQ (Factory::instantiate (compactKey, nullptr, {}), nullptr);
    // Null is returned even for a key that was never registered, so instantiate does not fail on
    // an unknown key with no device.
    EXPECT_EQ (Factory::instantiate ({0x6B3E7777u, Factory::corvaneDeviceKind}, nullptr, {}), nullptr);

    // Keys order by the id as unsigned, then by kind.
    EXPECT_TRUE ((Factory::registredDeviceId{0x7FFFFFFFu, 1} < Factory::registredDeviceId{0x80000000u, 0}));
    EXPECT_TRUE ((Factory::registredDeviceId{5, 0} < Factory::registredDeviceId{5, 1}));
}

TEST (UsbDeviceInterface, EveryDeviceStartsItsValueModelsWithOnOffAndMasterVolume)
{
    BareInterface interface (nullptr);
    const auto vms = interface.getValueModelService().getDescriptions();
    // Exactly two descriptions: on/off at index 0, volume at index 1.
    ASSERT_EQ (vms.getNumChildren(), 2);

    const auto onOff = vms.getChild (0);
    EXPECT_EQ (propertyNames (onOff), juce::StringArray ({"type", "valType", "vmId"}));
    EXPECT_EQ (onOff[IDs::type].toString(), "lookup");
    EXPECT_EQ (onOff[IDs::valType].toString(), "i");
    EXPECT_EQ ((int) onOff[IDs::vmId], 0);
    // A lookup with two key children; the first has only a value property, the second holds the
    // int 1.
    ASSERT_EQ (onOff.getNumChildren(), 2);
    EXPECT_EQ (propertyNames (onOff.getChild (0)), juce::StringArray ({"value"}));
    EXPECT_TRUE (onOff.getChild (1)[IDs::value].isInt());
    EXPECT_EQ ((int) onOff.getChild (1)[IDs::value], 1);

    const auto volume = vms.getChild (1);
    EXPECT_EQ (propertyNames (volume), juce::StringArray ({"type", "valType", "vmId"}));
    EXPECT_EQ (volume[IDs::type].toString(), "range");
    EXPECT_EQ ((int) volume[IDs::vmId], 1);
    ASSERT_EQ (volume.getNumChildren(), 1);
    const auto range = volume.getChild (0);
    EXPECT_EQ (propertyNames (range),
               juce::StringArray ({"min", "max", "defaultValue", "interval", "skew", "displayUnit"}));
    EXPECT_TRUE (range[IDs::min].isDouble());
    // The default, -128 dB, is also the lowest value the volume takes, as the clamp of -200 below
    // shows.
    EXPECT_EQ ((double) range[IDs::defaultValue], -128.0);
    EXPECT_EQ (range[IDs::displayUnit].toString(), "dB");

    // The on/off model turns any value of 1 or more into 1; the volume clamps and snaps.
    auto service = &interface.getValueModelService();
    EXPECT_EQ ((int) service->getValueModel (0)->constrain (2), 1);
    EXPECT_EQ ((double) service->getValueModel (1)->constrain (-200.0), -128.0);
    // -3.4 is both in range and off the grid, so this checks snapping to the range's interval
    // apart from clamping.
    EXPECT_EQ ((double) service->getValueModel (1)->constrain (-3.4), -3.0);

    // Models registered later get automatic ids counting down from the top.
    juce::ValueTree later (IDs::vm);
    later.setProperty (IDs::type, IDs::lookup, nullptr).setProperty (IDs::valType, "i", nullptr);
    later.appendChild (juce::ValueTree (IDs::key).setProperty (IDs::value, 3, nullptr), nullptr);
    // 2147483647 is the largest int, so automatic ids start at the top and cannot meet the fixed
    // ids 0 and 1.
    EXPECT_EQ (service->createValueModel (later)->vmId, 2147483647);
}

TEST (UacUsbDeviceInterface, IdentityComesFromTheDeviceAndIsNeutralWithoutOne)
{
    BareInterface without (nullptr);
    // Closing and stopping with no device must return quietly before any identity is read.
    without.close();
    without.stop();
    EXPECT_EQ (without.getDeviceReleaseNumber(), 0);
    // Without a device: vidPid all ones, release and type zero.
    EXPECT_EQ (without.getVidPid(), 0xFFFFFFFFu);
    EXPECT_EQ (without.getDeviceType(), 0);
    EXPECT_EQ (without.getName(), "Bare");
    EXPECT_EQ (without.getMinimumFirmwareVersion(), "1.1.4");

    UacLib::UsbDevices list (nullptr);
    corvane::test::SimulatedUacDescription description;
    description.productId = 0x000E;
    description.releaseNumber = 0x0203;
    // The simulated device becomes index 0 of the list; it is opened before the interface reads
    // it.
    auto* simulated = corvane::test::SimulatedUacDevice::plugInto (list, description);
    auto* device = list.getDeviceAtIndex (0);
    ASSERT_EQ (device->open(), UacLib::ReturnStatus::success);

    BareInterface with (device);
    // The low half is the description's productId 0x000E under the 0x6B3E high half.
    EXPECT_EQ (with.getVidPid(), 0x6B3E000Eu);
    EXPECT_EQ (with.getDeviceReleaseNumber(), 0x0203);
    with.stop();
    // stop leaves the device status at 0; only close moves it to 1.
    EXPECT_EQ (device->getStatus(), 0);
    with.close();
    EXPECT_EQ (device->getStatus(), 1);
    // Keeps the returned pointer named without using it.
    juce::ignoreUnused (simulated);
}
