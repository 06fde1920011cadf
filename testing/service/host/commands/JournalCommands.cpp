// What a simulated device received:
//   journal <locationHex> [key=value ...]        -> [{"t", "requestType", ...}] (see HostJournal)
//   journal-count <locationHex> [key=value ...]  -> the number of such entries
//   journal-clear <locationHex>

#include "HostCommandTable.h"
#include "HostJournal.h"

namespace corvane::test
{
namespace
{
// Registers "journal" with at least one argument and an open-ended list of filters after the
// location; errors found in the arguments come back as "error ..." replies rather than stopping
// the host.
const HostCommandTable::Registration journal{
    {"journal", "<locationHex> [key=value ...]", 1, -1, [] (HostContext& context, const HostArguments& arguments) {
         // pluggedAt resolves the hex location and refuses a location with nothing plugged
         // ("nothing is plugged at 42") before the filters are read; the key=value pairs from
         // argument 1 onward narrow the entries, and a malformed pair or unknown key is refused.
         return HostReply::json (HostJournal::entries (context.pluggedAt (arguments.hex (0)), arguments.pairs (1)));
     }}};

const HostCommandTable::Registration journalCount{{"journal-count", "<locationHex> [key=value ...]", 1, -1,
                                                   [] (HostContext& context, const HostArguments& arguments)
                                                   {
                                                       // Counts by building the same filtered list that
                                                       // "journal" returns, so both commands always agree
                                                       // on which entries match.
                                                       const auto entries = HostJournal::entries (
                                                           context.pluggedAt (arguments.hex (0)), arguments.pairs (1));
                                                       // The count goes back as plain text after "ok", for
                                                       // example "ok 12", not as JSON.
                                                       return HostReply::ok (juce::String (entries.size()));
                                                   }}};

// Exactly one argument, so filters cannot be passed here; the whole journal of that device is
// cleared.
const HostCommandTable::Registration journalClear{{"journal-clear", "<locationHex>", 1, 1,
                                                   [] (HostContext& context, const HostArguments& arguments)
                                                   {
                                                       // Entries that arrive after this call are journalled
                                                       // again, so a later "journal" holds only requests
                                                       // received since the clear.
                                                       HostJournal::clear (context.pluggedAt (arguments.hex (0)));
                                                       // Replies with a bare "ok".
                                                       return HostReply::ok();
                                                   }}};
} // namespace
} // namespace corvane::test
