// Changes made at a simulated device, which the service's pollers find:
//   front-panel <locationHex> <unit> <cs> <ch> <value> [width]
//       a UAC device's control set at the front panel: the value (a signed integer, stored
//       little-endian in `width` bytes, by default the width the control holds) and a report on
//       the device's change register, so the service's change poller reads it.
//   compact-change <locationHex> <type> <instance> <parameter> <dataHex>
//       a compact device's parameter set at the device, with an entry on its change queue.
//   meters <locationHex> <unit> <memoryOffset> <levels>     (UAC: the MEM block the meters read)
//   meters <locationHex> <meterId> <levels>                  (compact: the meter block)
//       the levels the device's meters answer with from now on; levels is a JSON array of
//       16-bit values, e.g. [100, 200, 65535].
// Numbers other than the location are decimal (or 0x hexadecimal).

#include "HostCommandTable.h"

namespace corvane::test
{
namespace
{
uint8_t byteArgument (const HostArguments& arguments, int index)
{
    const auto value = arguments.integer (index);

    if (value < 0 || value > 255)
        throw HostCommandError ("argument " + juce::String (index + 1) + " is not from 0 to 255");

    return (uint8_t) value;
}

const HostCommandTable::Registration frontPanel{{"front-panel", "<locationHex> <unit> <cs> <ch> <value> [width]", 5, 6,
                                                 [] (HostContext& context, const HostArguments& arguments)
                                                 {
                                                     auto& device = context.uacAt (arguments.hex (0));
                                                     const auto unit = byteArgument (arguments, 1);
                                                     const auto selector = byteArgument (arguments, 2);
                                                     const auto channel = byteArgument (arguments, 3);
                                                     const auto value = arguments.integer (4);
                                                     const auto held = device.getCur (unit, selector, channel);
                                                     const auto width = arguments.has (5)  ? arguments.integer (5)
                                                                        : held.has_value() ? (juce::int64) held->size()
                                                                                           : 2;

                                                     if (width < 1 || width > 4)
                                                         throw HostCommandError ("width is 1 to 4 bytes");

                                                     SimulatedUacDevice::Bytes bytes;

                                                     for (int i = 0; i < width; ++i)
                                                         bytes.push_back ((uint8_t) ((juce::uint64) value >> (8 * i)));

                                                     device.simulateFrontPanelChange (unit, selector, channel, bytes);
                                                     return HostReply::ok();
                                                 }}};

const HostCommandTable::Registration compactChange{
    {"compact-change", "<locationHex> <type> <instance> <parameter> <dataHex>", 5, 5,
     [] (HostContext& context, const HostArguments& arguments)
     {
         context.compactAt (arguments.hex (0))
             .changeOnDevice (byteArgument (arguments, 1), byteArgument (arguments, 2), byteArgument (arguments, 3),
                              arguments.bytes (4));
         return HostReply::ok();
     }}};

const HostCommandTable::Registration meters{
    {"meters", "<locationHex> <unit> <memoryOffset> <levels JSON> (UAC) | <locationHex> <meterId> <levels JSON>", 3, 4,
     [] (HostContext& context, const HostArguments& arguments)
     {
         const auto location = arguments.hex (0);
         const auto& device = context.pluggedAt (location);
         const auto levels = arguments.integers (arguments.size() - 1, 0, 0xFFFF);

         if (device.compact != nullptr)
         {
             if (arguments.size() != 3)
                 throw HostCommandError ("usage for a compact device: meters <locationHex> <meterId> <levels JSON>");

             const auto meterId = arguments.integer (1);

             if (meterId < 0 || meterId > 0xFFFF)
                 throw HostCommandError ("the meter id is from 0 to 65535");

             device.compact->setMeterLevels ((uint16_t) meterId, std::vector<uint16_t> (levels.begin(), levels.end()));
             return HostReply::ok();
         }

         if (arguments.size() != 4)
             throw HostCommandError (
                 "usage for a UAC device: meters <locationHex> <unit> <memoryOffset> <levels JSON>");

         const auto offset = arguments.integer (2);

         if (offset < 0 || offset > 0xFFFF)
             throw HostCommandError ("the memory offset is from 0 to 65535");

         SimulatedUacDevice::Bytes block;

         for (const auto level : levels)
         {
             block.push_back ((uint8_t) (level & 0xFF));
             block.push_back ((uint8_t) (level >> 8));
         }

         device.uac->setMemory (byteArgument (arguments, 1), (uint16_t) offset, block);
         return HostReply::ok();
     }}};
} // namespace
} // namespace corvane::test
