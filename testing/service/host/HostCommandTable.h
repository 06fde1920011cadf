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
    argument that runs to the end of the line. Numbers written as "...Hex" are hexadecimal (an
    optional "0x" prefix). The reply is "ok", "ok <payload>" or "error <reason>"; a payload with
    structure is one line of JSON. Commands run on the message thread, one at a time, in the order
    their lines arrive. A line longer than HostControlServer::maxLineBytes is answered with an
    error and its connection closed.

    The commands (`help` lists those of the running host, with their usage):
      plug <family> <productIdHex> <releaseHex> <locationHex>
                              plugs a simulated device in. family: flagship | dax | compact. A UAC
                              device's location is its location id (its uid is that number in
                              decimal); a compact device's is bus << 8 | port, e.g. 205.
      unplug <locationHex>    pulls it out.
      replug <locationHex>    pulls it out and plugs the same kind in again at once.
      devices                 JSON list: [{"family", "location" (hex), "uid", "productId",
                              "releaseNumber", "published"}] by location.
      journal <locationHex> [key=value ...]
                              JSON list of the requests the device received, oldest first, each
                              {"t": CLOCK_MONOTONIC microseconds when it arrived, "requestType",
                              "request", "value", "index", "length", "get" (0/1), "data" (hex),
                              ...} with "unit", "cs", "ch", "status", "done" for UAC devices and
                              "result" (and for request 1 "type", "instance", "parameter") for
                              the compact device. Filter words keep entries whose field equals
                              the value (numbers decimal or 0x hex, "data" as hex).
      journal-count <locationHex> [key=value ...]
                              the number of such entries.
      journal-clear <locationHex>
                              forgets the device's journal.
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
