#pragma once

#include "app/ClientServices.h"
#include "startup/StartupSearches.h"

#include <functional>

namespace corvane::test
{
/** The start-up searches while it lives, made of functions set on it (an empty one finds
    nothing). The searches run on threads that may outlive the test's object, so the functions
    live in shared state that the searches handed out keep alive. Convertible to the searches of
    one StartupChecks. */
class ScriptedStartupSearches
{
    struct Functions;

public:
    ScriptedStartupSearches();

    /** The searches as StartupChecks takes them. */
    operator std::shared_ptr<const StartupSearches>() const;

private:
    std::shared_ptr<Functions> functions;
    std::shared_ptr<const StartupSearches> searches;

public:
    std::function<bool()>& oldApplication;
    std::function<bool()>& streamDeck;
    std::function<bool()>& plugin;
    std::function<juce::String()>& pluginVersion;

private:
    ClientServices::Scope inForce;

    JUCE_DECLARE_NON_COPYABLE (ScriptedStartupSearches)
};
} // namespace corvane::test
