#pragma once

#include "app/ClientServices.h"

#include <memory>

namespace corvane::test
{
/** A pointer to a test double that does not own it, for putting the double in force as one of the
    client's services while the double lives. */
template <typename Service> std::shared_ptr<Service> unowned (Service& service)
{
    return std::shared_ptr<Service> (std::shared_ptr<Service>(), &service);
}
} // namespace corvane::test
