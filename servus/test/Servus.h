#pragma once

#include "servus/ServusImpl.h"

#include <map>
#include <vector>

namespace servus::test
{
/** The in-process backend: every object of this backend in the process shares one directory of
    announced instances, so unit tests can announce and discover without a zeroconf daemon. Every
    discovered instance reports the host "localhost". An instance name that was registered anew
    between two browses (withdrawn and announced again) is reported added again, as a browser
    sees a quickly renewed registration; while renewals are folded (foldRenewals), browses report
    nothing more about an instance name once reported, as a daemon that missed the withdrawal of a
    registration folds its successor into the entry it had: only resolving the instance again
    (resolveAgain) reports it, with its current port. */
class Servus final : public servus::Servus::Impl
{
public:
    explicit Servus (const std::string& serviceName);
    ~Servus() override;

    std::string getClassName() const override { return "test"; }
    servus::Servus::Result announce (unsigned short port, const std::string& instance, Interface iface) override;
    void withdraw() override;
    bool isAnnounced() const override { return announced; }
    std::string getAnnouncedName() const override { return announced ? instanceName : std::string(); }
    servus::Servus::Result beginBrowsing (Interface iface) override;
    servus::Servus::Result browse (int timeoutMs) override;
    void endBrowsing() override;
    bool isBrowsing() const override { return browsing; }
    void resolveAgain (const std::string& instance) override;
    void _updateRecord() override;

    /** Whether browses of every object of this backend fold withdrawals and renewals of the
        instances they reported (false at first). Any thread. */
    static void foldRenewals (bool fold);

private:
    bool announced = false;
    bool browsing = false;
    unsigned short port = 0;
    std::string instanceName;
    std::map<std::string, unsigned long> reported; ///< instance name -> registration reported
    std::vector<std::string> resolveRequests;      ///< instances the next browse reports again
};

/** Folds renewals (Servus::foldRenewals) while it exists. */
struct ScopedFoldedRenewals
{
    ScopedFoldedRenewals() { Servus::foldRenewals (true); }
    ~ScopedFoldedRenewals() { Servus::foldRenewals (false); }
};
} // namespace servus::test
