// How often the service tried to open a simulated USB Audio Class device:
//   open-count <locationHex>   -> the number of open() calls the device has answered

#include "HostCommandTable.h"

namespace corvane::test
{
namespace
{
const HostCommandTable::Registration openCount{{"open-count", "<locationHex>", 1, 1,
                                                [] (HostContext& context, const HostArguments& arguments)
                                                {
                                                    auto& device = context.pluggedAt (arguments.hex (0));

                                                    if (device.uac == nullptr)
                                                        throw HostCommandError ("not a USB Audio Class device");

                                                    return HostReply::ok (juce::String (device.uac->getOpenCount()));
                                                }}};
} // namespace
} // namespace corvane::test
