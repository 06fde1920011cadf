/*
 * Exercises the generic USB descriptor classes on byte arrays built in place, each given a null
 * device. The single-descriptor tests check two things: fields beyond the bytes held read as zero,
 * and endpoint bit fields are masked. The configuration tests check that
 * UsbConfigurationDescriptor walks the descriptors after its own header, finds interfaces and a
 * leading interface association, and stops at a zero or overrunning bLength.
 */
#include "usb/UsbConfigurationDescriptor.h"
#include "usb/UsbDeviceDescriptor.h"
#include "usb/UsbEndpoint.h"
#include "usb/UsbString.h"

#include <gtest/gtest.h>

#include <vector>

using namespace UacLib;
using Bytes = std::vector<unsigned char>;

namespace
{
// Configuration header with wTotalLength left at zero. The walk goes by the byte count
// configurationOf passes: below it finds four descriptors while these bytes still say zero.
const Bytes configurationHeader{9, 2, 0, 0, 1, 1, 0, 0x80, 50};
// Interface association starting at interface 0 and grouping two interfaces.
const Bytes interfaceAssociation{8, 11, 0, 2, 1, 0, 0x20, 0};
const Bytes interface0{9, 4, 0, 0, 0, 1, 1, 0x20, 0};
// Interface 1 at alternate setting 0 with no endpoints; the next line is the same interface at
// setting 1 with one endpoint.
const Bytes interface1alt0{9, 4, 1, 0, 0, 1, 2, 0x20, 0};
const Bytes interface1alt1{9, 4, 1, 1, 1, 1, 2, 0x20, 0};

Bytes join (std::initializer_list<Bytes> parts)
{
    Bytes all;

    for (auto& part : parts)
        all.insert (all.end(), part.begin(), part.end());

    return all;
}

// Builds a configuration descriptor over all of the vector's bytes, with no device.
UsbConfigurationDescriptor configurationOf (const Bytes& bytes)
{
    return UsbConfigurationDescriptor (nullptr, bytes.data(), (unsigned int) bytes.size());
}
} // namespace

TEST (UsbDescriptor, TypeComesFromByteOneOnlyWhenTheBytesHoldBLength)
{
    const Bytes one{9};
    // A single byte cannot hold the type byte, so the type reads 0; parseDescriptor returns 1 for
    // it.
    UsbDescriptor tiny (nullptr, one.data(), 1);
    EXPECT_EQ (0, tiny.getType());
    EXPECT_EQ (1, tiny.parseDescriptor (one.data(), 1));

    const Bytes overrun{9, 4, 0};
    // bLength claims 9 but only 3 bytes are given, so the type reads 0 even though that byte is
    // present; the reported length stays the 3 bytes held.
    UsbDescriptor claimed (nullptr, overrun.data(), 3);
    EXPECT_EQ (0, claimed.getType());
    EXPECT_EQ (2, claimed.parseDescriptor (overrun.data(), 3));
    EXPECT_EQ (3u, claimed.getLength());

    UsbDescriptor good (nullptr, interface0.data(), 9);
    EXPECT_EQ (4, good.getType());

    // The copy gets its own data pointer, distinct from the original's, and keeps the same type.
    UsbDeviceDescriptor copy (good);
    EXPECT_EQ (4, copy.getType());
    EXPECT_NE (good.getData(), copy.getData());
}

TEST (UsbDescriptor, DeviceDescriptorFieldsReadZeroWhenNotHeld)
{
    // Only the first twelve of eighteen bytes. Vendor 0x6B3E and product 0x000E fit (little-endian
    // bytes 8 to 11); later fields read zero, and the release string falls back to "0.0".
    const Bytes twelve{18, 1, 0x00, 0x02, 0xEF, 2, 1, 64, 0x3E, 0x6B, 0x0E, 0x00};
    UsbDeviceDescriptor shortDescriptor (nullptr, twelve.data(), (unsigned int) twelve.size());
    EXPECT_EQ (0x6B3E, shortDescriptor.getVid());
    EXPECT_EQ (0x000E, shortDescriptor.getPid());
    EXPECT_EQ (0, shortDescriptor.getDeviceReleaseNumber());
    EXPECT_EQ (juce::String ("0.0"), shortDescriptor.getDeviceReleaseNumberString());
    EXPECT_EQ (0, shortDescriptor.getNumConfigurations());

    auto full = twelve;
    // Adds bcdDevice 0x0114, three string indexes and one configuration. The release string prints
    // the high byte, then the low byte in decimal, so 0x0114 gives "1.20".
    full.insert (full.end(), {0x14, 0x01, 1, 2, 0, 1});
    UsbDeviceDescriptor descriptor (nullptr, full.data(), (unsigned int) full.size());
    EXPECT_EQ (0x0114, descriptor.getDeviceReleaseNumber());
    EXPECT_EQ (juce::String ("1.20"), descriptor.getDeviceReleaseNumberString());
    EXPECT_EQ (1, descriptor.getNumConfigurations());
    EXPECT_EQ (0x0200, descriptor.getUsbReleaseNumber());
}

TEST (UsbDescriptor, EndpointReportsSynchronisationOnlyForIsochronousTransfers)
{
    // Bulk endpoint (type 2) with the synchronisation and usage bits set anyway. Both read zero
    // because they are reported for isochronous transfers only. Address 0x81 splits into direction
    // 0x80 and number 1.
    const Bytes bulk{7, 5, 0x81, 0x02 | 0x0C | 0x30, 0x00, 0x02, 0};
    UsbEndpoint bulkEndpoint (nullptr, bulk.data(), 7);
    EXPECT_EQ (2, bulkEndpoint.getTransferType());
    EXPECT_EQ (0, bulkEndpoint.getSynchronisationType());
    EXPECT_EQ (0, bulkEndpoint.getUsageType());
    EXPECT_EQ (0x80, bulkEndpoint.getEndpointDirection());
    EXPECT_EQ (1, bulkEndpoint.getEndpointNumber());

    // Isochronous endpoint (type 1): the bits come back masked in place, not shifted, as 0x04 and
    // 0x10; max packet size comes little-endian from bytes 4 and 5.
    const Bytes iso{7, 5, 0x01, 0x01 | 0x04 | 0x10, 0x00, 0x02, 1};
    UsbEndpoint isoEndpoint (nullptr, iso.data(), 7);
    EXPECT_EQ (0x04, isoEndpoint.getSynchronisationType());
    EXPECT_EQ (0x10, isoEndpoint.getUsageType());
    EXPECT_EQ (0x0200, isoEndpoint.getMaxPacketSize());
}

TEST (UsbDescriptor, StringZeroListsLanguages)
{
    // String descriptor zero lists 16-bit language ids after its 2-byte header, so (6 - 2) / 2 = 2
    // languages.
    const Bytes languages{6, 3, 0x09, 0x04, 0x07, 0x04};
    UsbString strings (nullptr, languages.data(), 6);
    EXPECT_EQ (2u, strings.getNumberOfLanguages());
    EXPECT_EQ (0x0407, strings.getLanguageAtIndex (1));
    // An index past the list returns 0.
    EXPECT_EQ (0, strings.getLanguageAtIndex (2));
    EXPECT_TRUE (strings.isLanguageSupported (0x0409));

    // With a length of 2, only the header is seen, so no language is supported.
    UsbString empty (nullptr, languages.data(), 2);
    EXPECT_FALSE (empty.isLanguageSupported (0x0409));
}

TEST (UsbConfigurationDescriptor, AConfigurationAloneHasNothingToNavigate)
{
    // The header itself is not counted among the descriptors, so a lone header has none.
    const auto config = configurationOf (configurationHeader);
    juce::OwnedArray<UsbInterfaceDescriptor> interfaces;
    config.getInterfaceDescriptors (interfaces);

    EXPECT_EQ (0u, config.getNumDescriptors());
    EXPECT_EQ (nullptr, config.getDescriptorAtIndex (0));
    EXPECT_EQ (nullptr, config.getInterfaceAssociationDescriptor());
    EXPECT_EQ (0, interfaces.size());
}

TEST (UsbConfigurationDescriptor, WalksInterfacesAlternateSettingsAndTheLeadingAssociation)
{
    // Four descriptors follow the header: the association and three interface descriptors.
    const auto config = configurationOf (
        join ({configurationHeader, interfaceAssociation, interface0, interface1alt0, interface1alt1}));

    EXPECT_EQ (4u, config.getNumDescriptors());
    ASSERT_NE (nullptr, config.getInterfaceAssociationDescriptor());
    EXPECT_EQ (2, config.getInterfaceAssociationDescriptor()->getInterfaceCount());

    juce::OwnedArray<UsbInterfaceDescriptor> interfaces;
    // One interface is added first, to show that getInterfaceDescriptors appends its three to what
    // is already there.
    interfaces.add (new UsbInterfaceDescriptor (nullptr, interface0.data(), 9));
    config.getInterfaceDescriptors (interfaces);
    EXPECT_EQ (4, interfaces.size()) << "appends without clearing";

    // getInterfaceDescriptor indexes interface descriptors only, from zero, and counts each
    // alternate setting: index 2 is interface 1 at setting 1, and index 3 is past them.
    auto second = config.getInterfaceDescriptor (2);
    ASSERT_NE (nullptr, second);
    EXPECT_EQ (1, second->getInterfaceNumber());
    EXPECT_EQ (1, second->getAlternateSetting());
    EXPECT_EQ (nullptr, config.getInterfaceDescriptor (3));

    // An association placed after an interface is not returned.
    const auto late = configurationOf (join ({configurationHeader, interface0, interfaceAssociation}));
    EXPECT_EQ (nullptr, late.getInterfaceAssociationDescriptor());
}

TEST (UsbConfigurationDescriptor, ZeroLengthAndOverrunningDescriptorsEndTheWalk)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
        unsigned int expectedDescriptors;
    };

    // In each case the walk keeps the descriptors before the bad one; when the configuration
    // header itself has a zero or oversized bLength, nothing after it is read.
    const Case cases[] = {
        {"zero bLength in the middle", join ({configurationHeader, interface0, Bytes{0, 4, 0}, interface1alt0}), 1},
        {"last descriptor runs past the end", join ({configurationHeader, interface0, Bytes{9, 4, 1}}), 1},
        {"trailing single byte", join ({configurationHeader, interface0, Bytes{5}}), 1},
        {"configuration bLength past the block", Bytes{40, 2, 0, 0}, 0},
        {"configuration bLength zero", Bytes{0, 2, 9, 0, 9, 4, 0, 0, 0}, 0},
    };

    for (auto& c : cases)
    {
        const auto config = configurationOf (c.bytes);
        juce::OwnedArray<UsbInterfaceDescriptor> interfaces;
        config.getInterfaceDescriptors (interfaces);

        EXPECT_EQ (c.expectedDescriptors, config.getNumDescriptors()) << c.name;
        EXPECT_EQ ((int) c.expectedDescriptors, interfaces.size()) << c.name;
        // The index equal to the count is past the end and gives null.
        EXPECT_EQ (nullptr, config.getDescriptorAtIndex (c.expectedDescriptors)) << c.name;
    }
}
