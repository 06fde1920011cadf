// Faults injected into a simulated device:
//   fail <locationHex> <status> <count> [key=value ...]
//       the next `count` matching requests (-1: all of them) fail. UAC: status error | busy | a
//       number, keys unit, cs, ch, request, get (0/1) select the class requests. Compact: status
//       io | pipe | timeout | busy | no-device | a (negative) libusb error, key request; any failed
//       transfer makes the vendor layer throw, which stops that device's interface.
//   shorten <locationHex> <maxBytes> <count> [key=value ...]
//       UAC: matching GET requests answer at most maxBytes bytes.
//   timeout <locationHex> <count> [key=value ...]
//       UAC: matching requests wait out the transfer time-out and fail with nothing transferred.
//       Compact: matching transfers fail with libusb's time-out error.
//   transfer-timeout <locationHex> <ms>      UAC: how long a timed-out request waits.
//   latency <locationHex> <ms>               every request waits this long before the answer.
//   open-fails <locationHex> <count> [busy|error]
//       UAC: the next `count` opens fail (busy by default). With nothing plugged at the location,
//       it waits for the next UAC device plugged there: send it before the plug line, so it is in
//       place before the service's first open.
//   vendor-exception <locationHex> [request]
//       compact: the next transfer (with that bRequest) fails with an I/O error, so the vendor
//       layer throws.
//   clear-faults <locationHex>               every injected fault and the latency removed.

#include "HostCommandTable.h"

#include <libusb.h>

namespace corvane::test
{
namespace
{
constexpr int maxCount = std::numeric_limits<int>::max();

int countArgument (const HostArguments& arguments, int index)
{
    const auto count = arguments.integer (index);

    if (count == 0 || count < -1 || count > maxCount)
        throw HostCommandError ("the count is a positive number or -1 (all)");

    return (int) count;
}

int millisecondsArgument (const HostArguments& arguments, int index)
{
    const auto value = arguments.integer (index);

    if (value < 0 || value > 600000)
        throw HostCommandError ("milliseconds from 0 to 600000");

    return (int) value;
}

SimulatedUacRequestMatch uacMatch (const HostArguments& arguments, int from)
{
    SimulatedUacRequestMatch match;
    const auto pairs = arguments.pairs (from);

    for (const auto& key : pairs.getAllKeys())
    {
        const auto value = pairs[key].getLargeIntValue();

        if (!pairs[key].containsOnly ("0123456789") || value > 255)
            throw HostCommandError ("match " + key + "=" + pairs[key] + ": not a number from 0 to 255");

        if (key == "unit")
            match.unitId = (uint8_t) value;
        else if (key == "cs")
            match.controlSelector = (uint8_t) value;
        else if (key == "ch")
            match.channel = (uint8_t) value;
        else if (key == "request")
            match.bRequest = (uint8_t) value;
        else if (key == "get")
            match.isGet = value != 0;
        else
            throw HostCommandError ("match key " + key + " unknown: unit, cs, ch, request, get");
    }

    return match;
}

/** The bRequest a compact fault applies to (-1: any), from a "request=N" filter. */
int compactRequest (const HostArguments& arguments, int from)
{
    const auto pairs = arguments.pairs (from);
    int request = -1;

    for (const auto& key : pairs.getAllKeys())
    {
        if (key != "request" || !pairs[key].containsOnly ("0123456789") || pairs[key].getIntValue() > 255)
            throw HostCommandError ("a compact device's faults match request=<0..255> only");

        request = pairs[key].getIntValue();
    }

    return request;
}

UacLib::ReturnStatus uacStatus (const juce::String& name)
{
    if (name == "error")
        return UacLib::ReturnStatus::error;

    if (name == "busy")
        return UacLib::ReturnStatus::exclusiveAccess;

    if (name.containsOnly ("0123456789") && name.isNotEmpty())
        return (UacLib::ReturnStatus) name.getIntValue();

    throw HostCommandError ("status " + name + " unknown: error, busy or a number");
}

int libusbError (const juce::String& name)
{
    static const std::map<juce::String, int> errors{{"io", LIBUSB_ERROR_IO},
                                                    {"pipe", LIBUSB_ERROR_PIPE},
                                                    {"timeout", LIBUSB_ERROR_TIMEOUT},
                                                    {"busy", LIBUSB_ERROR_BUSY},
                                                    {"no-device", LIBUSB_ERROR_NO_DEVICE}};

    if (const auto found = errors.find (name); found != errors.end())
        return found->second;

    if (name.startsWithChar ('-') && name.substring (1).containsOnly ("0123456789") && name.length() > 1)
        return name.getIntValue();

    throw HostCommandError ("error " + name + " unknown: io, pipe, timeout, busy, no-device or a negative number");
}

const HostCommandTable::Registration fail{
    {"fail", "<locationHex> <status> <count> [key=value ...]", 3, -1,
     [] (HostContext& context, const HostArguments& arguments)
     {
         auto& device = context.pluggedAt (arguments.hex (0));
         const auto count = countArgument (arguments, 2);

         if (device.compact != nullptr)
             device.compact->failTransfers (compactRequest (arguments, 3), libusbError (arguments.word (1)),
                                            count < 0 ? maxCount : count);
         else
             device.uac->failRequests (uacMatch (arguments, 3), uacStatus (arguments.word (1)), count);

         return HostReply::ok();
     }}};

const HostCommandTable::Registration shorten{
    {"shorten", "<locationHex> <maxBytes> <count> [key=value ...]", 3, -1,
     [] (HostContext& context, const HostArguments& arguments)
     {
         auto& device = context.uacAt (arguments.hex (0));
         const auto maxBytes = arguments.integer (1);

         if (maxBytes < 0 || maxBytes > 0xFFFF)
             throw HostCommandError ("maxBytes from 0 to 65535");

         device.shortenReplies (uacMatch (arguments, 3), (unsigned int) maxBytes, countArgument (arguments, 2));
         return HostReply::ok();
     }}};

const HostCommandTable::Registration timeOut{{"timeout", "<locationHex> <count> [key=value ...]", 2, -1,
                                              [] (HostContext& context, const HostArguments& arguments)
                                              {
                                                  auto& device = context.pluggedAt (arguments.hex (0));
                                                  const auto count = countArgument (arguments, 1);

                                                  if (device.compact != nullptr)
                                                      device.compact->failTransfers (compactRequest (arguments, 2),
                                                                                     LIBUSB_ERROR_TIMEOUT,
                                                                                     count < 0 ? maxCount : count);
                                                  else
                                                      device.uac->timeOutRequests (uacMatch (arguments, 2), count);

                                                  return HostReply::ok();
                                              }}};

const HostCommandTable::Registration transferTimeout{
    {"transfer-timeout", "<locationHex> <ms>", 2, 2,
     [] (HostContext& context, const HostArguments& arguments)
     {
         context.uacAt (arguments.hex (0)).setTransferTimeout (millisecondsArgument (arguments, 1));
         return HostReply::ok();
     }}};

const HostCommandTable::Registration latency{{"latency", "<locationHex> <ms>", 2, 2,
                                              [] (HostContext& context, const HostArguments& arguments)
                                              {
                                                  auto& device = context.pluggedAt (arguments.hex (0));
                                                  const auto milliseconds = millisecondsArgument (arguments, 1);

                                                  if (device.compact != nullptr)
                                                      device.compact->setLatency (milliseconds);
                                                  else
                                                      device.uac->setLatency (milliseconds);

                                                  return HostReply::ok();
                                              }}};

const HostCommandTable::Registration openFails{
    {"open-fails", "<locationHex> <count> [busy|error]", 2, 3,
     [] (HostContext& context, const HostArguments& arguments)
     {
         const auto count = arguments.integer (1);

         if (count < 1 || count > 1000000)
             throw HostCommandError ("the count is from 1 to 1000000");

         const auto status = uacStatus (arguments.has (2) ? arguments.word (2) : juce::String ("busy"));
         const auto result = context.devices.failOpens (arguments.hex (0), (int) count, status);
         return result.wasOk() ? HostReply::ok() : HostReply::error (result.getErrorMessage());
     }}};

const HostCommandTable::Registration vendorException{{"vendor-exception", "<locationHex> [request]", 1, 2,
                                                      [] (HostContext& context, const HostArguments& arguments)
                                                      {
                                                          auto& device = context.compactAt (arguments.hex (0));
                                                          const auto request =
                                                              arguments.has (1) ? arguments.integer (1) : -1;

                                                          if (request < -1 || request > 255)
                                                              throw HostCommandError ("the request is from 0 to 255");

                                                          device.failTransfers ((int) request, LIBUSB_ERROR_IO, 1);
                                                          return HostReply::ok();
                                                      }}};

const HostCommandTable::Registration clearFaults{{"clear-faults", "<locationHex>", 1, 1,
                                                  [] (HostContext& context, const HostArguments& arguments)
                                                  {
                                                      auto& device = context.pluggedAt (arguments.hex (0));

                                                      if (device.compact != nullptr)
                                                          device.compact->clearFaults();
                                                      else
                                                          device.uac->clearFaults();

                                                      return HostReply::ok();
                                                  }}};
} // namespace
} // namespace corvane::test
