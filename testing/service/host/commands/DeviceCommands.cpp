// Plugging simulated devices in and out, and listing them:
//   plug <family> <productIdHex> <releaseHex> <locationHex>   family: flagship | dax | compact
//   unplug <locationHex>
//   replug <locationHex>   a UAC device comes back as a new simulation (its journal empty); a
//                          compact device is the same one enumerated again (journal and values kept)
//   devices      -> [{"family", "location" (hex), "uid", "productId", "releaseNumber", "published",
//                    and for UAC devices "opens": how often the service has opened it}]
//   pending      -> the number of arrived devices the service has still to open (0 once every
//                   arrival is published or given up)

#include "Device/USB/Common/UsbDeviceManager.h"
#include "HostCommandTable.h"

namespace corvane::test
{
namespace
{
HostReply replyTo (const juce::Result& result)
{
    return result.wasOk() ? HostReply::ok() : HostReply::error (result.getErrorMessage());
}

const HostCommandTable::Registration plug{
    {"plug", "<flagship|dax|compact> <productIdHex> <releaseHex> <locationHex>", 4, 4,
     [] (HostContext& context, const HostArguments& arguments)
     {
         const auto family = HostDevices::familyNamed (arguments.word (0));

         if (!family.has_value())
             throw HostCommandError ("unknown family " + arguments.word (0) + ": flagship, dax or compact");

         return replyTo (context.devices.plug (*family, arguments.hex16 (1), arguments.hex16 (2), arguments.hex (3)));
     }}};

const HostCommandTable::Registration unplug{{"unplug", "<locationHex>", 1, 1,
                                             [] (HostContext& context, const HostArguments& arguments)
                                             { return replyTo (context.devices.unplug (arguments.hex (0))); }}};

const HostCommandTable::Registration replug{{"replug", "<locationHex>", 1, 1,
                                             [] (HostContext& context, const HostArguments& arguments)
                                             { return replyTo (context.devices.replug (arguments.hex (0))); }}};

const HostCommandTable::Registration devices{
    {"devices", "", 0, 0,
     [] (HostContext& context, const HostArguments&)
     {
         juce::Array<juce::var> list;

         for (const auto& [location, device] : context.devices.getPlugged())
         {
             auto* entry = new juce::DynamicObject();
             entry->setProperty ("family", HostDevices::nameOf (device.family));
             entry->setProperty ("location", juce::String::toHexString ((int) location));
             entry->setProperty ("uid", device.getUid());
             entry->setProperty ("productId", device.productId);
             entry->setProperty ("releaseNumber", device.releaseNumber);
             entry->setProperty ("published", context.deviceManager != nullptr &&
                                                  context.deviceManager->getInterface (device.getUid()) != nullptr);

             if (device.uac != nullptr)
                 entry->setProperty ("opens", device.uac->getOpenCount());

             list.add (entry);
         }

         return HostReply::json (list);
     }}};

HostReply pendingOpens (HostContext& context, const HostArguments&)
{
    const auto count = context.deviceManager != nullptr ? context.deviceManager->getPendingCount() : 0;
    return HostReply::ok (juce::String ((juce::int64) count));
}

const HostCommandTable::Registration pending{{"pending", "", 0, 0, pendingOpens}};
} // namespace
} // namespace corvane::test
