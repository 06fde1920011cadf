// The constructors of the scripted service doubles: each puts itself in force while it lives.

#include "ScriptedAlertSource.h"
#include "ScriptedAnnouncementSink.h"
#include "ScriptedDocumentOpener.h"
#include "ScriptedStartupSearches.h"
#include "ServiceDouble.h"

namespace corvane::test
{
namespace
{
// Fills one slot through a pointer to member and leaves every other slot default. For example,
// `&ClientServices::alertSource` sets only the alert source.
template <typename Service>
ClientServices with (std::shared_ptr<Service> ClientServices::*slot, std::shared_ptr<Service> service)
{
    ClientServices services;
    services.*slot = std::move (service);
    return services;
}
} // namespace

// `inForce` is the last member, so the double is in force only once `source` is set. It also
// leaves force before `source` is destroyed; the same holds for the two constructors below.
ScriptedAlertSource::ScriptedAlertSource (std::function<AlertWindowManager*()> sourceToUse)
    : source (std::move (sourceToUse))
    , inForce (with (&ClientServices::alertSource, unowned<const AlertWindowSource> (*this)))
{
}

ScriptedDocumentOpener::ScriptedDocumentOpener (std::function<bool (const juce::File&)> openerToUse)
    : opener (std::move (openerToUse))
    , inForce (with (&ClientServices::documentOpener, unowned<DocumentOpener> (*this)))
{
}

ScriptedAnnouncementSink::ScriptedAnnouncementSink (Function sinkToUse)
    : sink (std::move (sinkToUse))
    , inForce (with (&ClientServices::announcementSink, unowned<AnnouncementSink> (*this)))
{
}

// Held behind a `shared_ptr`, so searches still running on other threads keep these functions
// alive after the test object is gone.
struct ScriptedStartupSearches::Functions
{
    std::function<bool()> oldApplication, streamDeck, plugin;
    std::function<juce::String()> pluginVersion;
};

namespace
{
template <typename Functions> class FunctionSearches : public StartupSearches
{
public:
    explicit FunctionSearches (std::shared_ptr<Functions> functionsToCall)
        : functions (std::move (functionsToCall))
    {
    }

    bool isOldApplicationInstalled() const override { return call (functions->oldApplication, false); }
    bool isStreamDeckInstalled() const override { return call (functions->streamDeck, false); }
    bool isPluginInstalled() const override { return call (functions->plugin, false); }
    juce::String getPluginVersion() const override { return call (functions->pluginVersion, juce::String()); }

private:
    // An unset function gives the fallback: false for the three checks, an empty string for the
    // version.
    template <typename Result> static Result call (const std::function<Result()>& function, Result otherwise)
    {
        return function ? function() : otherwise;
    }

    std::shared_ptr<Functions> functions;
};
} // namespace

// The order matters. `functions` is made first, and `searches` shares it. The public references
// bind to its members, so assigning `plugin` on the test object changes what the searches call.
// Unlike the other doubles, the searches are put in force owned, as the shared pointer itself.
ScriptedStartupSearches::ScriptedStartupSearches()
    : functions (std::make_shared<Functions>())
    , searches (std::make_shared<FunctionSearches<Functions>> (functions))
    , oldApplication (functions->oldApplication)
    , streamDeck (functions->streamDeck)
    , plugin (functions->plugin)
    , pluginVersion (functions->pluginVersion)
    , inForce (with (&ClientServices::startupSearches, searches))
{
}

// Hands out the same shared searches that are in force, so a StartupChecks sees the functions set
// on this object.
ScriptedStartupSearches::operator std::shared_ptr<const StartupSearches>() const
{
    return searches;
}
} // namespace corvane::test
