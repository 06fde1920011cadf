#pragma once

// What the zeroconf-daemon end-to-end tests share: the service types the service registers, a
// browse of what the test's daemon lists, and the end of a program's log for failure messages.

#include "servus/Servus.h"
#include "testing/service/ServiceLog.h"

#include <juce_core/juce_core.h>

#include <map>
#include <string>

namespace corvane::test
{
/** The service type of the service's peer layer and of its SoundID link. */
inline const std::string peerServiceType = "_vexa_xsv._tcp";
inline const std::string soundIdServiceType = "_vexa_sid._tcp";

/** The last lines of a log, for failure messages. */
inline juce::String lastLines (const ServiceLog& log, int count = 12)
{
    auto lines = log.newestLines();
    lines.removeRange (0, lines.size() - count);
    return lines.joinIntoString ("\n");
}

/** A browse of one service type on one interface, begun when made (as by a program started
    then), which keeps each instance it finds with its port and "crDate" record. */
class ZeroconfBrowse : private servus::Listener
{
public:
    ZeroconfBrowse (const std::string& type, unsigned int interfaceIndex)
        : zeroconf (type)
    {
        zeroconf.addListener (this);
        began =
            interfaceIndex != 0 && zeroconf.beginBrowsing ((servus::Servus::Interface) interfaceIndex).getCode() == 0;
    }

    ~ZeroconfBrowse() override { zeroconf.removeListener (this); }

    /** Takes in what the daemon reported meanwhile. */
    void poll()
    {
        if (began)
            zeroconf.browse (50);
    }

    bool lists (const juce::String& instance) const { return found.count (instance) != 0; }

    /** The port the instance resolved to; 0 when it is not listed. */
    int portOf (const juce::String& instance) const
    {
        const auto entry = found.find (instance);
        return entry != found.end() ? entry->second.port : 0;
    }

    /** The instance's "crDate" record; empty when it is not listed. */
    juce::String creationDate (const juce::String& instance) const
    {
        const auto entry = found.find (instance);
        return entry != found.end() ? entry->second.creationDate : juce::String();
    }

    /** What the browse lists, for failure messages. */
    juce::String describe() const
    {
        if (!began)
            return "(the browse could not begin)";

        juce::StringArray listed;

        for (const auto& [name, instance] : found)
            listed.add ("\"" + name + "\" at port " + juce::String (instance.port));

        return listed.isEmpty() ? "nothing" : listed.joinIntoString (", ");
    }

private:
    struct Listed
    {
        int port = 0;
        juce::String creationDate;
    };

    void instanceAdded (const std::string& instance) override
    {
        found[juce::String (instance)] = {zeroconf.getPort (instance),
                                          juce::String (zeroconf.get (instance, "crDate"))};
    }

    void instanceRemoved (const std::string& instance) override { found.erase (juce::String (instance)); }

    servus::Servus zeroconf;
    bool began = false;
    std::map<juce::String, Listed> found;
};
} // namespace corvane::test
