/*
 * Writes a device tree in its binary stream form and as XML into the mock folder, both files named
 * after the device's folder name.
 */
#include "Device/USB/Common/MockFile.h"

#include "Device/USB/Common/ServiceDataFolder.h"
#include "Device/USB/Common/TreeFile.h"
#include "devices/Device.h"

void createMockFile (const shared::Device& device)
{
    const auto folder = ServiceDataFolder::get().getChildFile ("mock");
    const auto name = ServiceDataFolder::getDeviceFolderName (device.tree);

    juce::MemoryOutputStream stream;
    device.tree.writeToStream (stream);
    TreeFile::write (folder.getChildFile (name + ".xsv"), stream.getMemoryBlock());

    const auto xml = device.tree.toXmlString();
    // The XML text is written as its UTF-8 bytes, without a terminating zero.
    TreeFile::write (folder.getChildFile (name + ".xml"), juce::MemoryBlock (xml.toRawUTF8(), xml.getNumBytesAsUTF8()));
}
