/*
 * Supplies the concrete searches, which ask VexaUtilities and StreamDeckUtilities about the
 * install locations, and hands out the searches registered in ClientServices.
 */
#include "StartupSearches.h"

#include "StreamDeckPlugin.h"
#include "StreamDeckUtilities.h"
#include "VexaUtilities.h"
#include "app/ClientServices.h"

namespace
{
class InstallLocationSearches : public StartupSearches
{
public:
    bool isOldApplicationInstalled() const override
    {
        return VexaUtilities::isAppInstalled (VexaUtilities::earlierApplicationName);
    }

    bool isStreamDeckInstalled() const override { return StreamDeckUtilities::isStreamDeckInstalled(); }

    bool isPluginInstalled() const override
    {
        return StreamDeckUtilities::isStreamDeckPluginInstalled (VEXA_STREAM_DECK_PLUGIN_NAME);
    }

    juce::String getPluginVersion() const override
    {
        return StreamDeckUtilities::getInstalledPluginVersion (VEXA_STREAM_DECK_PLUGIN_NAME);
    }
};
} // namespace

// Returns a shared owner, so a thread still searching keeps the object alive whatever
// ClientServices holds afterwards.
std::shared_ptr<const StartupSearches> StartupSearches::get()
{
    return ClientServices::current().startupSearches;
}

std::shared_ptr<const StartupSearches> StartupSearches::installLocations()
{
    return std::make_shared<InstallLocationSearches>();
}
