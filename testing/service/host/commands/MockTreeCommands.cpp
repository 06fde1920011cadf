// The mock devices' embedded trees, from the simulated devices as the service publishes them:
//   write-mock-trees <folder>
//       writes <folder>/MockVexa.json from the published flagship and <folder>/MockVexaMini.json
//       from the published compact device (the one at the lowest location of each family), in
//       the layout of MockTreeWriter. Fails when either is not published yet. The folder (the rest
//       of the line) is an absolute path and must exist.

#include "Device/USB/Common/UsbDeviceManager.h"
#include "HostCommandTable.h"
#include "MockTreeWriter.h"
#include "devices/Device.h"
#include "model/IDs.h"

namespace corvane::test
{
namespace
{
juce::ValueTree publishedTreeOf (HostContext& context, HostDevices::Family family)
{
    for (const auto& [location, device] : context.devices.getPlugged())
    {
        if (device.family != family || context.deviceManager == nullptr)
            continue;

        for (auto* published : context.deviceManager->getDevices())
            if (published->tree[shared::IDs::uid].toString() == device.getUid())
                return published->tree;
    }

    throw HostCommandError ("no " + HostDevices::nameOf (family) + " is published");
}

void writeTree (const juce::File& file, const juce::ValueTree& tree)
{
    if (!file.replaceWithText (MockTreeWriter::toJson (tree), false, false, "\n"))
        throw HostCommandError ("cannot write " + file.getFullPathName());
}

const HostCommandTable::Registration writeMockTrees{
    {"write-mock-trees", "<folder>", 1, -1,
     [] (HostContext& context, const HostArguments& arguments)
     {
         const auto path = arguments.rest (0);

         if (!juce::File::isAbsolutePath (path) || !juce::File (path).isDirectory())
             throw HostCommandError ("not an existing folder given by its absolute path: " + path);

         const juce::File folder (path);
         const auto flagship = publishedTreeOf (context, HostDevices::Family::flagship);
         const auto compact = publishedTreeOf (context, HostDevices::Family::compact);
         writeTree (folder.getChildFile ("MockVexa.json"), MockTreeWriter::mockTreeOf (flagship, "VEXA", "14"));
         writeTree (folder.getChildFile ("MockVexaMini.json"), MockTreeWriter::mockTreeOf (compact, "VEXA Mini", "19"));
         return HostReply::ok();
     }}};
} // namespace
} // namespace corvane::test
