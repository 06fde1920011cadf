#pragma once

#include "servus/ServusImpl.h"

namespace servus::none
{
/** The backend used when zeroconf cannot be used: every announce or browse reports that zeroconf
    support is missing. */
class Servus final : public servus::Servus::Impl
{
public:
    explicit Servus (const std::string& serviceName)
        : Impl (serviceName)
    {
    }

    std::string getClassName() const override { return "none"; }
    servus::Servus::Result announce (unsigned short, const std::string&, Interface) override
    {
        return servus::Servus::Result (servus::Servus::Result::NOT_SUPPORTED);
    }
    void withdraw() override {}
    bool isAnnounced() const override { return false; }
    servus::Servus::Result beginBrowsing (Interface) override
    {
        return servus::Servus::Result (servus::Servus::Result::NOT_SUPPORTED);
    }
    servus::Servus::Result browse (int) override
    {
        return servus::Servus::Result (servus::Servus::Result::NOT_SUPPORTED);
    }
    void endBrowsing() override {}
    bool isBrowsing() const override { return false; }
    void _updateRecord() override {}
};
} // namespace servus::none
