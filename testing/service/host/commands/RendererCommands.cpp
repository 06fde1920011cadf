// Renderers beside the service, found by its renderer discovery as renderers on other computers
// are (HostRenderers): each serves the renderer port on a loopback address of its own and is
// announced under the host name "<name>.local" on the loopback interface.
//   renderer-start <name> <address> [{"layouts": ["[1] 5.1", ...], "active": <index>}]
//                          starts renderer <name> (a host-name label) on <address> (127.0.0.0/8,
//                          one address per renderer); the layouts as the renderer words them,
//                          by default ["[1] 5.1", "[2] 7.1.4"] with 7.1.4 active. The reply comes
//                          once it listens; its announcement follows (see renderers).
//   renderer-stop <name>   withdraws its announcement and closes its connections.
//   renderers              -> [{"name", "host", "address", "port", "announcement" ("announcing",
//                          "announced" or "failed: <reason>"), "hellos" (connections that said
//                          HELLO), "subscribed" (whether a connection that subscribed is open)}]
//                          by name: whom the service has connected to.

#include "HostCommandTable.h"
#include "HostRenderers.h"

namespace corvane::test
{
namespace
{
const HostCommandTable::Registration rendererStart{
    {"renderer-start", "<name> <address> [{\"layouts\": [names], \"active\": index}]", 2, 3,
     [] (HostContext& context, const HostArguments& arguments)
     {
         juce::StringArray layouts{"[1] 5.1", "[2] 7.1.4"};
         int active = 1;

         if (arguments.has (2))
         {
             const auto options = arguments.json (2);
             const auto* names = options["layouts"].getArray();

             if (names == nullptr || !options.hasProperty ("active") || !options["active"].isInt())
                 throw HostCommandError ("the options need \"layouts\", an array of names, and \"active\", an index");

             layouts.clear();

             for (const auto& name : *names)
                 layouts.add (name.toString());

             active = (int) options["active"];
         }

         context.renderers.start (arguments.word (0), arguments.word (1), layouts, active);
         return HostReply::ok();
     }}};

const HostCommandTable::Registration rendererStop{{"renderer-stop", "<name>", 1, 1,
                                                   [] (HostContext& context, const HostArguments& arguments)
                                                   {
                                                       context.renderers.stop (arguments.word (0));
                                                       return HostReply::ok();
                                                   }}};

const HostCommandTable::Registration renderers{{"renderers", "", 0, 0, [] (HostContext& context, const HostArguments&) {
                                                    return HostReply::json (context.renderers.describe());
                                                }}};
} // namespace
} // namespace corvane::test
