#pragma once

#include "comms/Address.h"
#include "connection/Pipe.h"
#include "logging/Logger.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

namespace Dolby
{
namespace Comms
{

/** The platform's renderer endpoint registry on Linux: the endpoint text (host, ":", port) lives in
    one small file of the user's configuration folder (RegistryFile), written whole by rename, and Run
    watches that folder with inotify, so an address set in one program reaches every program that runs
    a registry. Run reports the stored address, then every change, until Stop. */
class FileServerRegistry
{
public:
    using Report = std::function<void (const Address&)>;

    explicit FileServerRegistry (Report report);
    ~FileServerRegistry();

    FileServerRegistry (const FileServerRegistry&) = delete;
    FileServerRegistry& operator= (const FileServerRegistry&) = delete;

    /** Reports a changed address to the owner. */
    void ReceiveUpdatedAddress (const Address& address);

    /** Stores the address unless the file already holds it; see ServerRegistry::SetAddress. */
    void SetAddress (const Address& address);

    /** Loads the stored address, then watches for changes until Stop. Without a usable configuration
        folder it writes "Unable to get user defaults" and returns. An exception from the report ends
        the run and is passed on; the address it was about counts as not reported, and a later run
        may start. */
    void Run();

    /** Ends the running Run, or the next one, within a moment; any thread. */
    void Stop();

private:
    /** Reads the stored text and reports the address when it changed: the empty address when the
        file is gone, or when it cannot be read or parsed, which is also written as a line. */
    void Load (const std::string& folder);

    /** Watches the folder until Stop; re-creates a lost watch (the folder removed) every 100 ms. */
    void Watch (const std::string& folder);

    /** Reads the pending inotify events; whether one may have changed the stored text. Clears the
        watch when the folder is gone. */
    static bool ReadEvents (int events, int& watch, const std::string& folder);

    Report report;
    Comms_Logging::Logger logger{"comms_registry"};
    Comms_Connection::Pipe wake;
    std::atomic<bool> stopPending{false};
    std::atomic<bool> running{false};
    std::mutex mutex;
    Address current;
};

} // namespace Comms
} // namespace Dolby
