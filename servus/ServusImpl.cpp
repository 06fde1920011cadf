#include "servus/ServusImpl.h"

namespace servus
{
// The listener list is copied first, so a listener may remove itself while it is being called.
void Servus::Impl::notifyAdded (const std::string& instance)
{
    const auto snapshot = listeners;
    for (auto* listener : snapshot)
        listener->instanceAdded (instance);
}

void Servus::Impl::notifyRemoved (const std::string& instance)
{
    const auto snapshot = listeners;
    for (auto* listener : snapshot)
        listener->instanceRemoved (instance);
}
} // namespace servus
