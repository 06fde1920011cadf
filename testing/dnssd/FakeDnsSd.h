#pragma once

#include <dns_sd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

/** An in-process dns_sd behind a library's table of dns_sd functions (the renderer link's, the
    zeroconf library's). Every request gets a pipe as its socket; a reply the test queues is
    written as one byte and delivered by ProcessResult on the thread that reads the socket, as the
    real library does. Deallocating a request closes its socket, as the real library does, so a
    socket still watched afterwards is a closed (or reused) descriptor. Requests are never freed,
    so a request used after its deallocation shows up as a counted fault instead of a crash. */
class FakeDnsSd
{
public:
    static FakeDnsSd& instance();

    /** The fake as a table whose members are named after the dns_sd calls (Browse, Resolve,
        Register, ProcessResult, RefSockFD, RefDeallocate, and UpdateRecord where the table has it). */
    template <typename Table> static const Table& functions()
    {
        static const Table table = []
        {
            Table t{};
            t.Browse = browse;
            t.Resolve = resolve;
            t.Register = registerService;
            t.ProcessResult = processResult;
            t.RefSockFD = refSockFd;
            t.RefDeallocate = refDeallocate;
            setUpdateRecord (t, 0);
            return t;
        }();
        return table;
    }

    /** Forgets every request and setting; call at the start of a test. */
    void reset();

    /** A browse reply to the latest browse, on the interface. Without a browse (none made yet, or
        every one ended) the reply would be lost, so the test fails at once, saying so. */
    void browseReply (const std::string& name, const std::string& type = "_dlb-comms-srv._tcp.",
                      const std::string& domain = "local.", DNSServiceErrorType error = 0,
                      std::uint32_t interfaceIndex = 1);

    /** A browse reply to the latest browse that withdraws the instance (no add flag) on the interface;
        without a browse the test fails, as for browseReply. */
    void browseRemoval (const std::string& name, std::uint32_t interfaceIndex = 1);

    /** A resolve reply to the outstanding resolve of the instance, with the TXT record given in
        its wire form; false when there is none. */
    bool resolveReply (const std::string& instance, const std::string& fullName, const std::string& host, int port,
                       DNSServiceErrorType error = 0,
                       const std::string& txtRecord = std::string ("\x04"
                                                                   "a=bc",
                                                                   5));

    /** A register reply to the latest registration; without one the test fails, as for browseReply. */
    void registerReply (DNSServiceErrorType error, const std::string& name);

    /** Waits until a registration has been asked for count times in all, refused ones included. */
    bool waitForRegistrations (int count, std::chrono::milliseconds timeout = defaultWait);

    /** Registrations asked for, refused ones included, and those not deallocated. */
    int registrations();
    int liveRegistrations();

    /** The TXT record of each registration made (not refused), in order, in its wire form. */
    std::vector<std::string> registrationTexts();

    /** How long the waits below give the discovery thread by default: generous, because a busy
        machine may hold it back for seconds; the waits end as soon as their condition holds. */
    static constexpr std::chrono::milliseconds defaultWait = std::chrono::seconds (30);

    /** Waits until the instance has been resolved count times in all. */
    bool waitForResolves (const std::string& instance, int count, std::chrono::milliseconds timeout = defaultWait);
    int resolvesOf (const std::string& instance);

    /** The interface that the latest resolve of the instance asked for; 0 when none. */
    std::uint32_t lastResolveInterface (const std::string& instance);

    /** Waits until a browse has been asked for count times in all, refused ones included. */
    bool waitForBrowses (int count, std::chrono::milliseconds timeout = defaultWait);

    /** Waits until no request holds an unprocessed reply. */
    bool waitUntilIdle (std::chrono::milliseconds timeout = defaultWait);

    int liveRequests();
    int faults();
    std::uint32_t lastBrowseInterface();

    /** Calls that wait inside the fake while held, as the real library's do while its daemon owns
        its bus name but answers nothing; a held call goes on when released, or once defaultWait
        has passed, so that code that waits for it on the test's thread fails instead of hanging.
        hold holds every call of the kind until release; holdNext only the next one. */
    enum class Held
    {
        browse,
        resolve,
        deallocate,
        registration
    };
    void hold (Held call);
    void holdNext (Held call);
    void release (Held call);

    /** Waits until a call of that kind is waiting inside the fake; how many wait right now. */
    bool waitUntilHeld (Held call, std::chrono::milliseconds timeout = defaultWait);
    int callsHeld (Held call);

    /** Waits until every request has been deallocated. */
    bool waitUntilNoLiveRequests (std::chrono::milliseconds timeout = defaultWait);

    /** Answers each registration made with success at once under the given name, as a daemon
        does that renamed the instance after a conflict. */
    void answerRegistrationsAs (const std::string& name);

    /** What the next requests answer; set while the discovery runs. */
    std::atomic<DNSServiceErrorType> browseError{0};
    std::atomic<DNSServiceErrorType> resolveError{0};
    std::atomic<DNSServiceErrorType> registerError{0};

    /** Whether each registration made is answered with success at once, as a daemon does that
        establishes the name (off at first). */
    std::atomic<bool> answerRegistrations{false};

    struct Request;

private:
    template <typename Table> static auto setUpdateRecord (Table& table, int) -> decltype (table.UpdateRecord, void())
    {
        table.UpdateRecord = updateRecord;
    }
    template <typename Table> static void setUpdateRecord (Table&, long) {}

    static DNSServiceErrorType browse (DNSServiceRef*, DNSServiceFlags, uint32_t, const char*, const char*,
                                       DNSServiceBrowseReply, void*);
    static DNSServiceErrorType resolve (DNSServiceRef*, DNSServiceFlags, uint32_t, const char*, const char*,
                                        const char*, DNSServiceResolveReply, void*);
    static DNSServiceErrorType registerService (DNSServiceRef*, DNSServiceFlags, uint32_t, const char*, const char*,
                                                const char*, const char*, uint16_t, uint16_t, const void*,
                                                DNSServiceRegisterReply, void*);
    static DNSServiceErrorType processResult (DNSServiceRef);
    static int refSockFd (DNSServiceRef);
    static void refDeallocate (DNSServiceRef);
    static DNSServiceErrorType updateRecord (DNSServiceRef, DNSRecordRef, DNSServiceFlags, uint16_t, const void*,
                                             uint32_t);

    void sendBrowseReply (const std::string& name, const std::string& type, const std::string& domain,
                          DNSServiceErrorType error, DNSServiceFlags flags, std::uint32_t interfaceIndex);
    Request* create (int kind, const std::string& name, void* callBack, void* context,
                     std::uint32_t interfaceIndex = 0);
    /** The latest request of that kind (and name, when given) not deallocated; null when none. */
    Request* latestLive (int kind, const std::string* name = nullptr);
    void deliver (Request& request, std::function<void()> reply);
    bool waitUntil (std::chrono::milliseconds timeout, const std::function<bool()>& condition);
    /** Waits inside the call while it is held; returns with the lock taken. */
    std::unique_lock<std::mutex> passHold (Held call);

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::unique_ptr<Request>> requests;
    int faultCount = 0;
    std::uint32_t browseInterface = 0;
    int browseCalls = 0;
    int registerCalls = 0;
    /** Per kind of call: whether every call is held, how many of the next ones are, how many
        wait now, and how many releases there were (a waiting call goes on at the next). */
    struct Hold
    {
        bool all = false;
        int next = 0;
        int waiting = 0;
        unsigned releases = 0;
    };
    Hold holds[4];
    std::string registrationAnswerName;
};
