#include "AlertWindowSource.h"

#include "app/VexClientApplication.h"

std::function<AlertWindowManager*()>& AlertWindowSource::override()
{
    static std::function<AlertWindowManager*()> source;
    return source;
}

AlertWindowManager* AlertWindowSource::get()
{
    if (override())
        return override()();

    auto* application = VexClientApplication::getInstance();
    auto* windows = application != nullptr ? application->getWindowManager() : nullptr;
    return windows != nullptr ? &windows->getAlertWindowManager() : nullptr;
}

AlertWindowSource::ScopedOverride::ScopedOverride (std::function<AlertWindowManager*()> source)
    : previous (std::exchange (override(), std::move (source)))
{
}

AlertWindowSource::ScopedOverride::~ScopedOverride()
{
    override() = std::move (previous);
}
