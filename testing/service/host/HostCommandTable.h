#pragma once

#include "HostArguments.h"
#include "HostContext.h"
#include "HostReply.h"

#include <functional>
#include <map>

namespace corvane::test
{
/** The host's commands by name: runs one request line and answers it.

    The protocol (the control socket named by CORVANE_HOST_CONTROL): a client sends one request
    line, ended by "\n", and reads one reply line. A request is words separated by single spaces,
    the first word the command's name; a word that starts with '{' or '[' starts a trailing JSON
    argument that runs to the end of the line. The reply is "ok", "ok <payload>" or "error <reason>"; a payload with
    structure is one line of JSON. Commands run on the message thread, one at a time, in the order
    their lines arrive. A line longer than HostControlServer::maxLineBytes is answered with an
    error and its connection closed. The host's other environment settings (delays, the simulated
    bus's scan interval) are listed in HostSettings.

    The commands (`help` lists those of the running host with their usage; each file under
    commands/ documents its own in detail). Numbers written "...Hex" are hexadecimal, the others
    decimal (or "0x" hexadecimal); hexadecimal ones take an optional "0x" prefix:
      plug <flagship|dax|compact> <productIdHex> <releaseHex> <locationHex>
                              plugs a simulated device in. A UAC device's location is its location
                              id; a compact device's is bus << 8 | port, e.g. 205. Either way the
                              published uid is the location in decimal.
      unplug <locationHex>    pulls it out.
      replug <locationHex>    pulls it out and plugs the same kind in again at once.
      devices                 -> [{"family", "location" (hex), "uid", "productId", "releaseNumber",
                              "published", UAC: "opens" (opens so far)}] by location.
      journal <locationHex> [key=value ...]
                              -> the requests the device received, oldest first, each {"t":
                              CLOCK_MONOTONIC microseconds when it arrived, "requestType",
                              "request", "value", "index", "length", "get" (0/1), "data" (hex),
                              UAC: "unit", "cs", "ch", "status", "done"; compact: "result", and for
                              request 1 "type", "instance", "parameter"}. Filter words keep the
                              entries whose field equals the value.
      journal-count <locationHex> [key=value ...]   -> the number of such entries.
      journal-clear <locationHex>
      front-panel <locationHex> <unit> <cs> <ch> <value> [width]
                              a UAC control changed at the device, reported on its change register.
      compact-change <locationHex> <type> <instance> <parameter> <dataHex>
                              a compact parameter changed at the device, with a change-queue entry.
      meters <locationHex> <unit> <memoryOffset> <levels JSON>   (UAC: the MEM block read)
      meters <locationHex> <meterId> <levels JSON>               (compact: the meter block)
      fail <locationHex> <status> <count> [key=value ...]
      shorten <locationHex> <maxBytes> <count> [key=value ...]
      timeout <locationHex> <count> [key=value ...]
      transfer-timeout <locationHex> <ms>
      latency <locationHex> <ms>
      open-fails <locationHex> <count> [busy|error]   (before the plug: for the next device there)
      vendor-exception <locationHex> [request]
      clear-faults <locationHex>
                              injected faults (commands/FaultCommands.cpp).
      alert                   -> {"title", "message", "buttons"} of the alert that is showing.
      alert-press <button text>, alert-escape, alert-close
                              answer it as a user would.
      renderer-start <name> <address> [{"layouts": [names], "active": index}]
      renderer-stop <name>
      renderers               -> [{"name", "host", "address", "port", "announcement", "hellos",
                              "subscribed"}]
                              renderers beside the service, each on a loopback address of its own
                              and announced as "<name>.local" (commands/RendererCommands.cpp).
      write-mock-trees <folder>
                              writes MockVexa.json and MockVexaMini.json from the published
                              flagship and compact device.
      help                    -> {"<name>": "<name> <usage>", ...}
      quit                    answers ok, then quits the application as the system would.

    How to add a command: write a handler in a file of your own under commands/ (one file per
    group of commands), and register it there with a static HostCommandTable::Registration:

        static const HostCommandTable::Registration blink{
            {"blink", "<locationHex> <times>", 2, 2,
             [] (HostContext& context, const HostArguments& arguments)
             {
                 auto& device = context.pluggedAt (arguments.hex (0));
                 ...
                 return HostReply::ok();
             }}};

    The table checks the argument count against the minimum and maximum (-1: no maximum) and
    answers "error usage: <name> <usage>" when it does not fit; the argument accessors and
    HostCommandError answer "error <reason>" for anything else the handler refuses. Every .cpp
    under commands/ is compiled into the program, so nothing else needs to change. Keep handlers
    short and non-blocking: they run on the service's message thread. Document the grammar of a
    new command in its file, beside its registration. */
class HostCommandTable
{
public:
    using Handler = std::function<HostReply (HostContext&, const HostArguments&)>;

    /** One command: its name, the usage text after the name, its argument counts and handler. */
    struct Command
    {
        juce::String name;
        juce::String usage;
        int minArguments = 0;
        int maxArguments = 0;
        Handler handler;
    };

    /** Adds a command to the table when constructed (a static object in a command file). */
    struct Registration
    {
        explicit Registration (Command command);
    };

    /** Runs one request line and returns its reply. Never throws: an unknown command, a bad
        argument or a handler's exception becomes an error reply. */
    static HostReply run (HostContext& context, const juce::String& line);

    /** The registered commands by name. */
    static const std::map<juce::String, Command>& getCommands();

private:
    static std::map<juce::String, Command>& commands();
};
} // namespace corvane::test
