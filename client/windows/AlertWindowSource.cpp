/*
 * Answers AlertWindowSource::get() from the source held by the current client services, and
 * supplies a fallback source whose manager is always null.
 */
#include "AlertWindowSource.h"

#include "app/ClientServices.h"

namespace
{
class NoAlertWindowSource : public AlertWindowSource
{
public:
    AlertWindowManager* getAlertWindowManager() const override { return nullptr; }
};
} // namespace

AlertWindowManager* AlertWindowSource::get()
{
    return ClientServices::current().alertSource->getAlertWindowManager();
}

std::shared_ptr<const AlertWindowSource> AlertWindowSource::none()
{
    return std::make_shared<NoAlertWindowSource>();
}
