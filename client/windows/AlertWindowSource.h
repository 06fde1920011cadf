#pragma once

#include "AlertWindowManager.h"

#include <memory>

/** Where the settings pages and the profile tiles find the client's one alert service; one of the
    client's services (ClientServices). The application object hands in the one over its window
    manager; without an application there is none. Message thread. */
class AlertWindowSource
{
public:
    virtual ~AlertWindowSource() = default;

    /** The alert window manager, or null when there is none (no application, no windows). */
    virtual AlertWindowManager* getAlertWindowManager() const = 0;

    /** The alert window manager of the source in force now, or null. */
    static AlertWindowManager* get();

    /** A source without alert service, in force while no application object is. */
    static std::shared_ptr<const AlertWindowSource> none();
};
