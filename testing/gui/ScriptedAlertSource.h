#pragma once

#include "app/ClientServices.h"
#include "windows/AlertWindowSource.h"

#include <functional>

namespace corvane::test
{
/** The alert service of the settings pages and profile tiles while it lives: whatever the function
    given returns (null for none). Message thread. */
class ScriptedAlertSource : public AlertWindowSource
{
public:
    explicit ScriptedAlertSource (std::function<AlertWindowManager*()> source);

    AlertWindowManager* getAlertWindowManager() const override { return source(); }

private:
    std::function<AlertWindowManager*()> source;
    ClientServices::Scope inForce;

    JUCE_DECLARE_NON_COPYABLE (ScriptedAlertSource)
};
} // namespace corvane::test
