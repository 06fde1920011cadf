/*
 * Keeps one process-wide set of client services, made by production() on first use, and lets a
 * Scope swap single services in and back out. The Scope constructor records, for each service,
 * what it displaced, or nothing when it gave no replacement; its destructor puts back only the
 * records that are not empty, so services a scope did not give stay as they are.
 */
#include "ClientServices.h"

#include "accessibility/AnnouncementSink.h"
#include "startup/DocumentOpener.h"
#include "startup/StartupSearches.h"
#include "windows/AlertWindowSource.h"
#include "windows/FileDialogs.h"
#include "windows/WindowDisplays.h"

namespace
{
ClientServices& inForce()
{
    // A function-local static, made on the first call and kept until exit; current() returns a
    // reference into it, so a held reference sees later swaps.
    static ClientServices services = ClientServices::production();
    return services;
}

/** Puts `replacement` in force when it is set and returns what was in force before (empty when
    nothing was replaced, so that the scope's end leaves that service alone). */
template <typename Service>
std::shared_ptr<Service> swapInService (std::shared_ptr<Service>& slot, std::shared_ptr<Service> replacement)
{
    if (replacement == nullptr)
        return {};

    return std::exchange (slot, std::move (replacement));
}

template <typename Service> void restoreService (std::shared_ptr<Service>& slot, std::shared_ptr<Service> previous)
{
    // Nested scopes: A swaps sink S0 for S1 and records S0; B swaps S1 for S2 and records S1; B
    // ending restores S1, then A restores S0. Ended the other way round, S1 would stay in force.
    if (previous != nullptr)
        slot = std::move (previous);
}
} // namespace

ClientServices ClientServices::production()
{
    ClientServices services;
    services.fileDialogs = FileDialogs::desktop();
    services.displays = WindowDisplays::desktop();
    services.alertSource = AlertWindowSource::none();
    services.startupSearches = StartupSearches::installLocations();
    services.documentOpener = DocumentOpener::desktop();
    services.announcementSink = AnnouncementSink::screenReader();
    return services;
}

const ClientServices& ClientServices::current()
{
    return inForce();
}

ClientServices::Scope::Scope (ClientServices replacements)
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto& services = inForce();
    previous.fileDialogs = swapInService (services.fileDialogs, std::move (replacements.fileDialogs));
    previous.displays = swapInService (services.displays, std::move (replacements.displays));
    previous.alertSource = swapInService (services.alertSource, std::move (replacements.alertSource));
    previous.startupSearches = swapInService (services.startupSearches, std::move (replacements.startupSearches));
    previous.documentOpener = swapInService (services.documentOpener, std::move (replacements.documentOpener));
    previous.announcementSink = swapInService (services.announcementSink, std::move (replacements.announcementSink));
}

ClientServices::Scope::~Scope()
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto& services = inForce();
    restoreService (services.fileDialogs, std::move (previous.fileDialogs));
    restoreService (services.displays, std::move (previous.displays));
    restoreService (services.alertSource, std::move (previous.alertSource));
    restoreService (services.startupSearches, std::move (previous.startupSearches));
    restoreService (services.documentOpener, std::move (previous.documentOpener));
    restoreService (services.announcementSink, std::move (previous.announcementSink));
}
