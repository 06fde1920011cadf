#include "comms/FileServerRegistry.h"

#include "comms/RegistryFile.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <poll.h>
#include <stdexcept>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Dolby
{
namespace Comms
{

using Comms_Logging::ERROR;
using Comms_Logging::Logger;
using Comms_Logging::WARN;

namespace
{
const char* const noUserDefaults = "Unable to get user defaults";

std::string Trimmed (const std::string& text)
{
    const char* const space = " \t\r\n";
    const auto first = text.find_first_not_of (space);
    if (first == std::string::npos)
        return {};
    return text.substr (first, text.find_last_not_of (space) - first + 1);
}

/** Whether an event about the folder's entry of that name may have changed the stored text. A plain
    file that is being created is read once it is closed after writing. */
bool ChangesTheStore (const std::string& folder, const inotify_event& event)
{
    if (event.len == 0 || std::strcmp (event.name, RegistryFile::fileName) != 0)
        return false;
    if ((event.mask & IN_CREATE) == 0)
        return true;
    struct stat info;
    const std::string path = folder + "/" + RegistryFile::fileName;
    return ::lstat (path.c_str(), &info) != 0 || !S_ISREG (info.st_mode);
}

/** Closes the inotify descriptor however the watch ends, a listener's exception included. */
class EventDescriptor
{
public:
    EventDescriptor()
        : descriptor (::inotify_init1 (IN_NONBLOCK | IN_CLOEXEC))
    {
    }
    ~EventDescriptor()
    {
        if (descriptor >= 0)
            ::close (descriptor);
    }
    EventDescriptor (const EventDescriptor&) = delete;
    EventDescriptor& operator= (const EventDescriptor&) = delete;

    const int descriptor;
};

constexpr std::uint32_t watchedEvents =
    IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
} // namespace

FileServerRegistry::FileServerRegistry (Report reportAddress)
    : report (std::move (reportAddress))
{
}

FileServerRegistry::~FileServerRegistry() = default;

void FileServerRegistry::ReceiveUpdatedAddress (const Address& address)
{
    report (address);
}

void FileServerRegistry::SetAddress (const Address& address)
{
    // Only text that reads back as the same address is stored: every other program would reset it.
    const std::string text = address.host + ":" + std::to_string (address.port);
    bool readsBack = false;
    try
    {
        readsBack = ParseAddress (text) == address;
    }
    catch (const std::exception&)
    {
    }
    if (!readsBack)
        throw std::invalid_argument ("a renderer address without a host or with a port outside 1 to 65535");

    const auto folder = RegistryFile::Folder();
    if (!folder)
    {
        std::cout << noUserDefaults << std::endl;
        return;
    }
    try
    {
        try
        {
            if (RegistryFile::Read (*folder) == text)
                return;
        }
        catch (const std::runtime_error&)
        {
            // Whatever is stored now is replaced.
        }
        RegistryFile::Write (*folder, text);
    }
    catch (const std::exception& error)
    {
        DOLBY_COMMS_LOG (logger, ERROR) << "The renderer endpoint is not stored: " << error.what() << Logger::endl;
    }
}

void FileServerRegistry::Run()
{
    if (running.exchange (true))
    {
        DOLBY_COMMS_LOG (logger, WARN) << "The renderer endpoint registry runs already" << Logger::endl;
        return;
    }
    // However this run ends, a later one may start.
    struct Ended
    {
        std::atomic<bool>& running;
        ~Ended() { running = false; }
    } ended{running};

    if (const auto folder = RegistryFile::Folder())
        Watch (*folder);
    else
        std::cout << noUserDefaults << std::endl;
}

void FileServerRegistry::Stop()
{
    // One byte stands for every Stop until a Run takes it.
    if (stopPending.exchange (true))
        return;
    char byte = 0;
    if (wake.GetFileDescriptor() >= 0 && wake.Write (&byte, 1) != 1)
    {
        DOLBY_COMMS_LOG (logger, ERROR) << "The renderer endpoint registry cannot be stopped: " << std::strerror (errno)
                                        << Logger::endl;
    }
}

void FileServerRegistry::Load (const std::string& folder)
{
    Address address;
    try
    {
        if (const auto text = RegistryFile::Read (folder))
            address = ParseAddress (Trimmed (*text));
    }
    catch (const std::exception&)
    {
        std::cout << "Error parsing Renderer system registry address or port, resetting "
                  << "Renderer endpoint registry" << std::endl;
        address = {};
    }
    Address previous;
    {
        std::lock_guard<std::mutex> lock (mutex);
        if (address == current)
            return;
        previous = current;
        current = address;
    }
    try
    {
        ReceiveUpdatedAddress (address);
    }
    catch (...)
    {
        // Not reported: the next run reports it again.
        std::lock_guard<std::mutex> lock (mutex);
        current = previous;
        throw;
    }
}

bool FileServerRegistry::ReadEvents (int events, int& watch, const std::string& folder)
{
    bool changed = false;
    alignas (inotify_event) char buffer[4096];
    ssize_t length;
    while ((length = ::read (events, buffer, sizeof (buffer))) > 0)
    {
        for (ssize_t offset = 0; offset < length;)
        {
            const auto& event = *reinterpret_cast<const inotify_event*> (buffer + offset);
            offset += static_cast<ssize_t> (sizeof (inotify_event) + event.len);
            if ((event.mask & IN_IGNORED) != 0 && event.wd == watch)
                watch = -1;
            if ((event.mask & IN_MOVE_SELF) != 0 && watch >= 0)
            {
                // The folder moved away: its old watch would follow it.
                ::inotify_rm_watch (events, watch);
                watch = -1;
            }
            // Events lost to a full queue may have been about the file.
            changed = changed || (event.mask & IN_Q_OVERFLOW) != 0 || ChangesTheStore (folder, event);
        }
    }
    return changed;
}

void FileServerRegistry::Watch (const std::string& folder)
{
    const EventDescriptor eventDescriptor;
    const int events = eventDescriptor.descriptor;
    if (events < 0)
    {
        DOLBY_COMMS_LOG (logger, ERROR) << "Changes of the renderer endpoint cannot be watched: "
                                        << std::strerror (errno) << Logger::endl;
    }
    int watch = events < 0 ? -1 : ::inotify_add_watch (events, folder.c_str(), watchedEvents);
    // Without a wake-up pipe Stop is seen by looking every 100 ms, and without inotify the file is read
    // as often.
    const bool canWake = wake.GetFileDescriptor() >= 0;
    Load (folder);

    for (;;)
    {
        pollfd descriptors[2] = {{wake.GetFileDescriptor(), POLLIN, 0}, {events, POLLIN, 0}};
        const int ready = ::poll (descriptors, 2, watch < 0 || !canWake ? 100 : -1);
        if (ready < 0 && errno != EINTR)
        {
            DOLBY_COMMS_LOG (logger, ERROR)
                << "The renderer endpoint registry stops: " << std::strerror (errno) << Logger::endl;
            break;
        }
        const bool woken = (descriptors[0].revents & POLLIN) != 0;
        if (woken || (!canWake && stopPending))
        {
            char byte;
            if (woken)
                wake.Read (&byte, 1);
            stopPending = false;
            break;
        }

        bool changed = events < 0;
        if (events >= 0 && (descriptors[1].revents & POLLIN) != 0)
            changed = ReadEvents (events, watch, folder);
        if (events >= 0 && watch < 0)
        {
            // The folder was removed or moved: watch the one of that name again once it can be made.
            if (RegistryFile::Folder() == folder)
                watch = ::inotify_add_watch (events, folder.c_str(), watchedEvents);
            changed = changed || watch >= 0;
        }
        if (changed)
            Load (folder);
    }
}

} // namespace Comms
} // namespace Dolby
