/*
 * Implements a test double for dns_sd. Browse, resolve and register each create a Request whose
 * address serves as the DNSServiceRef and whose pipe read end serves as its socket. Test helpers
 * queue a reply closure on the latest matching live request and write one byte to its pipe;
 * processResult reads that byte and runs the closure outside the lock. Misuse is tallied in
 * faultCount: processing a deallocated request, deallocating one twice, or deallocating it during
 * its own reply. One mutex guards all state, and the condition variable changed wakes the wait
 * helpers. Holds let a test park calls of one kind inside the fake until released.
 */
#include "FakeDnsSd.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <unistd.h>

// Never freed until reset, so a stale DNSServiceRef still points at readable memory and its misuse
// can be counted.
struct FakeDnsSd::Request
{
    enum Kind
    {
        BROWSE,
        RESOLVE,
        REGISTER
    };
    int kind = BROWSE;
    std::string name;
    std::uint32_t interfaceIndex = 0;
    void* callBack = nullptr;
    void* context = nullptr;
    std::string text; ///< a registration's TXT record, in its wire form
    // The pipe's ends: [0] is the socket the client watches and reads, and [1] is where deliver
    // writes one byte per queued reply. Both become -1 once deallocated.
    int fds[2] = {-1, -1};
    // Replies run in order, one per processResult call.
    std::deque<std::function<void()>> replies;
    bool deallocated = false;
    // Set while a reply runs outside the lock, so waitUntilIdle does not report idle mid-callback.
    bool processing = false;
};

namespace
{
DNSServiceRef refOf (FakeDnsSd::Request* request)
{
    // The handle the caller sees is the Request's own address; requestOf reverses it.
    return reinterpret_cast<DNSServiceRef> (request);
}

FakeDnsSd::Request* requestOf (DNSServiceRef ref)
{
    return reinterpret_cast<FakeDnsSd::Request*> (ref);
}
} // namespace

FakeDnsSd& FakeDnsSd::instance()
{
    // A single process-wide fake, because the function table's entries are plain functions with no
    // place for a pointer to it.
    static FakeDnsSd fake;
    return fake;
}

void FakeDnsSd::reset()
{
    std::lock_guard<std::mutex> lock (mutex);
    for (auto& request : requests)
        for (int& fd : request->fds)
            if (fd != -1)
                ::close (fd);
    // Closing before clearing keeps pipes from leaking when a test ends with live requests.
    requests.clear();
    faultCount = 0;
    browseError = resolveError = registerError = 0;
    answerRegistrations = false;
    browseInterface = 0;
    browseCalls = 0;
    registerCalls = 0;
    registrationAnswerName.clear();
    // Bumping releases wakes any call still parked in passHold, as release does, and clears every
    // hold.
    for (auto& hold : holds)
    {
        hold.all = false;
        hold.next = 0;
        ++hold.releases;
    }
    changed.notify_all();
}

FakeDnsSd::Request* FakeDnsSd::create (int kind, const std::string& name, void* callBack, void* context,
                                       std::uint32_t interfaceIndex)
{
    auto request = std::make_unique<Request>();
    request->kind = kind;
    request->name = name;
    request->interfaceIndex = interfaceIndex;
    request->callBack = callBack;
    request->context = context;
    // If the pipe cannot be made, the request is discarded before it is ever listed, and null is
    // returned.
    if (::pipe2 (request->fds, O_CLOEXEC) != 0)
        return nullptr;
    std::lock_guard<std::mutex> lock (mutex);
    requests.push_back (std::move (request));
    changed.notify_all();
    // The pointer stays valid after later push_backs because the vector holds unique_ptrs, not
    // Requests.
    return requests.back().get();
}

FakeDnsSd::Request* FakeDnsSd::latestLive (int kind, const std::string* name)
{
    std::lock_guard<std::mutex> lock (mutex);
    Request* found = nullptr;
    // The last match wins, so with two live requests of a kind the newer one gets the replies.
    for (auto& request : requests)
        if (request->kind == kind && !request->deallocated && (name == nullptr || request->name == *name))
            found = request.get();
    return found;
}

void FakeDnsSd::deliver (Request& request, std::function<void()> reply)
{
    std::lock_guard<std::mutex> lock (mutex);
    request.replies.push_back (std::move (reply));
    const char byte = 1;
    // One byte per reply keeps the socket readable exactly as long as replies are queued. A write
    // to a deallocated request, whose end is -1, fails and is counted.
    if (::write (request.fds[1], &byte, 1) != 1)
        ++faultCount;
}

DNSServiceErrorType FakeDnsSd::browse (DNSServiceRef* ref, DNSServiceFlags, uint32_t interfaceIndex,
                                       const char* regtype, const char*, DNSServiceBrowseReply callBack, void* context)
{
    auto& fake = instance();
    {
        // passHold returns holding the mutex, so the error check and the interface record happen
        // under it. The scope ends before create, which takes the mutex itself.
        const auto lock = fake.passHold (Held::browse);
        if (fake.browseError != 0)
        {
            ++fake.browseCalls;
            fake.changed.notify_all();
            return fake.browseError;
        }
        fake.browseInterface = interfaceIndex;
    }
    *ref = refOf (fake.create (Request::BROWSE, regtype, reinterpret_cast<void*> (callBack), context));
    // Counted once it exists: a test that waited for it can send it replies.
    std::lock_guard<std::mutex> lock (fake.mutex);
    ++fake.browseCalls;
    fake.changed.notify_all();
    return 0;
}

DNSServiceErrorType FakeDnsSd::resolve (DNSServiceRef* ref, DNSServiceFlags, uint32_t interfaceIndex, const char* name,
                                        const char*, const char*, DNSServiceResolveReply callBack, void* context)
{
    auto& fake = instance();
    // The returned lock is dropped at once, so resolve holds no lock while it checks resolveError
    // and creates the request.
    fake.passHold (Held::resolve);
    if (fake.resolveError != 0)
        return fake.resolveError;
    *ref = refOf (fake.create (Request::RESOLVE, name, reinterpret_cast<void*> (callBack), context, interfaceIndex));
    return 0;
}

DNSServiceErrorType FakeDnsSd::registerService (DNSServiceRef* ref, DNSServiceFlags, uint32_t, const char* name,
                                                const char*, const char*, const char*, uint16_t, uint16_t txtLength,
                                                const void* txt, DNSServiceRegisterReply callBack, void* context)
{
    auto& fake = instance();
    std::string answerName;
    {
        std::lock_guard<std::mutex> lock (fake.mutex);
        // Counted before the hold, so waitForRegistrations also sees a call that is parked.
        ++fake.registerCalls;
        fake.changed.notify_all();
    }
    {
        const auto lock = fake.passHold (Held::registration);
        // Read under the lock passHold returns, so a name set by answerRegistrationsAs before the
        // release is seen.
        answerName = fake.registrationAnswerName;
    }
    if (fake.registerError != 0)
        return fake.registerError;
    auto* request =
        fake.create (Request::REGISTER, name == nullptr ? "" : name, reinterpret_cast<void*> (callBack), context);
    if (request == nullptr)
        return kDNSServiceErr_NoMemory;
    {
        std::lock_guard<std::mutex> lock (fake.mutex);
        // Taken under the lock because registrationTexts may read text from the test thread at the
        // same time.
        if (txt != nullptr)
            request->text.assign (static_cast<const char*> (txt), txtLength);
    }
    *ref = refOf (request);
    if (fake.answerRegistrations)
        fake.deliver (*request,
                      [request, answerName]
                      {
                          auto callBack = reinterpret_cast<DNSServiceRegisterReply> (request->callBack);
                          // An empty answer name means answering with the name the caller
                          // registered. For example, registering "A" after
                          // answerRegistrationsAs("A (2)") answers "A (2)".
                          const auto& named = answerName.empty() ? request->name : answerName;
                          callBack (refOf (request), 0, 0, named.c_str(), "", "local.", request->context);
                      });
    return 0;
}

DNSServiceErrorType FakeDnsSd::updateRecord (DNSServiceRef, DNSRecordRef, DNSServiceFlags, uint16_t, const void*,
                                             uint32_t)
{
    // Accepts any update and changes nothing.
    return 0;
}

DNSServiceErrorType FakeDnsSd::processResult (DNSServiceRef ref)
{
    auto& fake = instance();
    Request* request = requestOf (ref);
    std::function<void()> reply;
    {
        std::lock_guard<std::mutex> lock (fake.mutex);
        char byte = 0;
        // Reading the byte first keeps the pipe in step with the queue. A deallocated request, a
        // failed read or an empty queue returns an error and counts a fault.
        if (request->deallocated || ::read (request->fds[0], &byte, 1) != 1 || request->replies.empty())
        {
            ++fake.faultCount;
            return kDNSServiceErr_Unknown;
        }
        reply = std::move (request->replies.front());
        request->replies.pop_front();
        request->processing = true;
    }
    // Run without the mutex: the callback may call back into the fake, for example refDeallocate,
    // and std::mutex is not recursive.
    reply();
    {
        std::lock_guard<std::mutex> lock (fake.mutex);
        request->processing = false;
        // The real library would now touch freed memory.
        if (request->deallocated)
            ++fake.faultCount;
    }
    fake.changed.notify_all();
    return 0;
}

int FakeDnsSd::refSockFd (DNSServiceRef ref)
{
    // The read end; after deallocation this is -1.
    return requestOf (ref)->fds[0];
}

void FakeDnsSd::refDeallocate (DNSServiceRef ref)
{
    auto& fake = instance();
    // The lock from passHold is kept for the whole deallocation, once any hold on it has ended.
    const auto lock = fake.passHold (Held::deallocate);
    Request* request = requestOf (ref);
    if (request->deallocated)
        ++fake.faultCount;
    request->deallocated = true;
    for (int& fd : request->fds)
        if (fd != -1)
        {
            ::close (fd);
            // Set to -1 so that reset and a second deallocation do not close a descriptor that may
            // since have been reused.
            fd = -1;
        }
    fake.changed.notify_all();
}

void FakeDnsSd::answerRegistrationsAs (const std::string& name)
{
    std::lock_guard<std::mutex> lock (mutex);
    registrationAnswerName = name;
    answerRegistrations = true;
}

void FakeDnsSd::browseReply (const std::string& name, const std::string& type, const std::string& domain,
                             DNSServiceErrorType error, std::uint32_t interfaceIndex)
{
    sendBrowseReply (name, type, domain, error, kDNSServiceFlagsAdd, interfaceIndex);
}

void FakeDnsSd::browseRemoval (const std::string& name, std::uint32_t interfaceIndex)
{
    // A flags value of 0, without kDNSServiceFlagsAdd, is what marks a removal.
    sendBrowseReply (name, "_dlb-comms-srv._tcp.", "local.", 0, 0, interfaceIndex);
}

void FakeDnsSd::sendBrowseReply (const std::string& name, const std::string& type, const std::string& domain,
                                 DNSServiceErrorType error, DNSServiceFlags flags, std::uint32_t interfaceIndex)
{
    Request* target = latestLive (Request::BROWSE);
    if (target == nullptr)
    {
        // A daemon has nobody to tell: the reply would be lost, and the test would wait in vain for
        // what it should bring. The browse is made on the loop's own thread, so wait for it first.
        ADD_FAILURE() << "FakeDnsSd: a browse " << ((flags & kDNSServiceFlagsAdd) != 0 ? "reply" : "removal")
                      << " for the instance \"" << name << "\" was sent while no browse exists (none made yet, or "
                      << "the last one has ended); wait for the browse (waitForBrowses) before answering it";
        // ADD_FAILURE does not stop the test, so this return keeps the reply from being queued
        // anywhere.
        return;
    }
    deliver (*target,
             [target, name, type, domain, error, flags, interfaceIndex]
             {
                 auto callBack = reinterpret_cast<DNSServiceBrowseReply> (target->callBack);
                 callBack (refOf (target), flags, interfaceIndex, error, name.c_str(), type.c_str(), domain.c_str(),
                           target->context);
             });
}

bool FakeDnsSd::resolveReply (const std::string& instanceName, const std::string& fullName, const std::string& host,
                              int port, DNSServiceErrorType error, const std::string& txtRecord)
{
    // Matched by instance name, so replies go only to the latest live resolve of that instance.
    Request* target = latestLive (Request::RESOLVE, &instanceName);
    if (target == nullptr)
        return false;
    deliver (*target,
             [target, fullName, host, port, error, txtRecord]
             {
                 auto callBack = reinterpret_cast<DNSServiceResolveReply> (target->callBack);
                 // Flags 0 and interface index 1 are fixed. The port is put in network byte order,
                 // as dns_sd callbacks carry it, and the TXT length is cut to 16 bits.
                 callBack (refOf (target), 0, 1, error, fullName.c_str(), host.c_str(),
                           htons (static_cast<uint16_t> (port)), static_cast<uint16_t> (txtRecord.size()),
                           reinterpret_cast<const unsigned char*> (txtRecord.data()), target->context);
             });
    return true;
}

void FakeDnsSd::registerReply (DNSServiceErrorType error, const std::string& name)
{
    Request* target = latestLive (Request::REGISTER);
    if (target == nullptr)
    {
        ADD_FAILURE() << "FakeDnsSd: a register reply for the instance \"" << name
                      << "\" was sent while no registration exists (none made yet, or the last one has ended); "
                      << "wait for the registration before answering it";
        return;
    }
    deliver (*target,
             [target, error, name]
             {
                 auto callBack = reinterpret_cast<DNSServiceRegisterReply> (target->callBack);
                 callBack (refOf (target), 0, error, name.c_str(), "_dlb-comms-srv._tcp.", "local.", target->context);
             });
}

std::unique_lock<std::mutex> FakeDnsSd::passHold (Held call)
{
    // The enum's values 0 to 3 index holds, which has one entry per kind.
    auto& hold = holds[static_cast<size_t> (call)];
    std::unique_lock<std::mutex> lock (mutex);
    // Example: holdNext once sets next to 1. The first call drops it to 0 and waits; the second
    // passes straight through.
    if (hold.all || hold.next > 0)
    {
        if (!hold.all)
            --hold.next;

        // Waiting on a change of the release count, not on the flags, lets a parked call go on
        // even if the test holds the kind again right after releasing it.
        const auto releases = hold.releases;
        ++hold.waiting;
        changed.notify_all();
        // After defaultWait the call proceeds unreleased, so a forgotten release slows a test
        // instead of hanging it.
        changed.wait_for (lock, defaultWait, [&] { return hold.releases != releases; });
        --hold.waiting;
        changed.notify_all();
    }
    // Returned locked on both paths; a caller that keeps it holds the mutex until it goes out of
    // scope.
    return lock;
}

void FakeDnsSd::hold (Held call)
{
    std::lock_guard<std::mutex> lock (mutex);
    holds[static_cast<size_t> (call)].all = true;
}

void FakeDnsSd::holdNext (Held call)
{
    std::lock_guard<std::mutex> lock (mutex);
    ++holds[static_cast<size_t> (call)].next;
}

void FakeDnsSd::release (Held call)
{
    {
        std::lock_guard<std::mutex> lock (mutex);
        auto& hold = holds[static_cast<size_t> (call)];
        hold.all = false;
        hold.next = 0;
        // Clearing next drops any holdNext not yet used; the increment wakes every call parked for
        // this kind.
        ++hold.releases;
    }
    changed.notify_all();
}

bool FakeDnsSd::waitUntilHeld (Held call, std::chrono::milliseconds timeout)
{
    // Evaluated under the mutex by waitUntil, like every predicate passed to it.
    return waitUntil (timeout, [&] { return holds[static_cast<size_t> (call)].waiting > 0; });
}

int FakeDnsSd::callsHeld (Held call)
{
    std::lock_guard<std::mutex> lock (mutex);
    return holds[static_cast<size_t> (call)].waiting;
}

bool FakeDnsSd::waitUntilNoLiveRequests (std::chrono::milliseconds timeout)
{
    return waitUntil (timeout,
                      [&]
                      {
                          for (auto& request : requests)
                              if (!request->deallocated)
                                  return false;
                          return true;
                      });
}

bool FakeDnsSd::waitUntil (std::chrono::milliseconds timeout, const std::function<bool()>& condition)
{
    std::unique_lock<std::mutex> lock (mutex);
    // Returns the predicate's last value, so true means the condition held before the timeout.
    return changed.wait_for (lock, timeout, condition);
}

bool FakeDnsSd::waitForResolves (const std::string& instanceName, int count, std::chrono::milliseconds timeout)
{
    return waitUntil (timeout,
                      [&]
                      {
                          int found = 0;
                          for (auto& request : requests)
                              found += request->kind == Request::RESOLVE && request->name == instanceName ? 1 : 0;
                          return found >= count;
                      });
}

int FakeDnsSd::resolvesOf (const std::string& instanceName)
{
    std::lock_guard<std::mutex> lock (mutex);
    int found = 0;
    for (auto& request : requests)
        found += request->kind == Request::RESOLVE && request->name == instanceName ? 1 : 0;
    return found;
}

std::uint32_t FakeDnsSd::lastResolveInterface (const std::string& instanceName)
{
    std::lock_guard<std::mutex> lock (mutex);
    std::uint32_t found = 0;
    for (auto& request : requests)
        if (request->kind == Request::RESOLVE && request->name == instanceName)
            found = request->interfaceIndex;
    return found;
}

bool FakeDnsSd::waitForBrowses (int count, std::chrono::milliseconds timeout)
{
    return waitUntil (timeout, [&] { return browseCalls >= count; });
}

bool FakeDnsSd::waitForRegistrations (int count, std::chrono::milliseconds timeout)
{
    return waitUntil (timeout, [&] { return registerCalls >= count; });
}

int FakeDnsSd::registrations()
{
    std::lock_guard<std::mutex> lock (mutex);
    return registerCalls;
}

std::vector<std::string> FakeDnsSd::registrationTexts()
{
    std::lock_guard<std::mutex> lock (mutex);
    std::vector<std::string> texts;
    for (auto& request : requests)
        if (request->kind == Request::REGISTER)
            texts.push_back (request->text);
    return texts;
}

int FakeDnsSd::liveRegistrations()
{
    std::lock_guard<std::mutex> lock (mutex);
    int live = 0;
    for (auto& request : requests)
        live += request->kind == Request::REGISTER && !request->deallocated ? 1 : 0;
    return live;
}

bool FakeDnsSd::waitUntilIdle (std::chrono::milliseconds timeout)
{
    return waitUntil (timeout,
                      [&]
                      {
                          for (auto& request : requests)
                              if (!request->replies.empty() || request->processing)
                                  return false;
                          return true;
                      });
}

int FakeDnsSd::liveRequests()
{
    std::lock_guard<std::mutex> lock (mutex);
    int live = 0;
    for (auto& request : requests)
        live += request->deallocated ? 0 : 1;
    return live;
}

int FakeDnsSd::faults()
{
    std::lock_guard<std::mutex> lock (mutex);
    return faultCount;
}

std::uint32_t FakeDnsSd::lastBrowseInterface()
{
    std::lock_guard<std::mutex> lock (mutex);
    // Set only by browses that were not refused.
    return browseInterface;
}
