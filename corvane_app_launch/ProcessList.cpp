#include "ProcessList.h"
#include "corvane_text/ExternalText.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Corvane::AppLaunch
{
namespace
{
// What the kernel appends to /proc/<pid>/exe once the file has been unlinked or replaced.
constexpr const char* deletedSuffix = " (deleted)";

std::optional<juce::String> readExecutable (int pid)
{
    const auto link = "/proc/" + std::to_string (pid) + "/exe";
    char buffer[PATH_MAX + 16];
    const auto length = ::readlink (link.c_str(), buffer, sizeof (buffer) - 1);

    if (length <= 0)
        return std::nullopt;

    buffer[length] = 0;
    auto path = shared::ExternalText::replaceInvalid (buffer, (size_t) length, "the process list (executable path)");

    if (path.endsWith (deletedSuffix))
        path = path.dropLastCharacters ((int) std::strlen (deletedSuffix));

    return path;
}

std::optional<int> parsePid (const char* name)
{
    if (*name == 0)
        return std::nullopt;

    long value = 0;

    for (auto* c = name; *c != 0; ++c)
    {
        if (*c < '0' || *c > '9' || value > INT_MAX / 10)
            return std::nullopt;

        value = value * 10 + (*c - '0');
    }

    if (value <= 0 || value > INT_MAX)
        return std::nullopt;

    return (int) value;
}

/** The identity of a process's pid namespace: the device and inode of its /proc/<pid>/ns/pid. */
std::optional<std::pair<dev_t, ino_t>> pidNamespaceOf (const std::string& process)
{
    struct stat info
    {
    };

    if (::stat (("/proc/" + process + "/ns/pid").c_str(), &info) != 0)
        return std::nullopt;

    return std::make_pair (info.st_dev, info.st_ino);
}

bool matches (const juce::String& executable, const juce::String& name, bool absolute)
{
    if (absolute)
        return executable == name;

    return executable.fromLastOccurrenceOf ("/", false, false) == name;
}
} // namespace

std::optional<std::vector<ProcessRecord>> allProcesses()
{
    auto* proc = ::opendir ("/proc");

    if (proc == nullptr)
    {
        juce::Logger::writeToLog ("Cannot read the process list: " + juce::String (std::strerror (errno)));
        return std::nullopt;
    }

    std::vector<ProcessRecord> processes;

    // A process in a pid namespace below ours (a container, another test run confined to its own
    // namespaces) belongs to another world: its programs are not this session's to find, wait
    // for or signal. Without namespace links (an old kernel) every process counts.
    const auto ownNamespace = pidNamespaceOf ("self");

    while (auto* entry = ::readdir (proc))
        if (auto pid = parsePid (entry->d_name))
            if (!ownNamespace || pidNamespaceOf (entry->d_name) == ownNamespace)
                if (auto executable = readExecutable (*pid))
                    processes.push_back ({*pid, *executable});

    ::closedir (proc);

    std::sort (processes.begin(), processes.end(), [] (auto& a, auto& b) { return a.pid < b.pid; });
    return processes;
}

int getProcessID (juce::StringRef nameRef)
{
    juce::String name (nameRef);
    const bool absolute = name.startsWithChar ('/') || name.startsWithChar ('~');

    if (name.startsWith ("~/") || name == "~")
        name = juce::File (name).getFullPathName();

    if (name.isEmpty())
        return 0;

    if (auto processes = allProcesses())
        for (const auto& process : *processes)
            if (matches (process.executable, name, absolute))
                return process.pid;

    return 0;
}

bool isProcessRunning (juce::StringRef name)
{
    return getProcessID (name) != 0;
}

int terminateProcess (int pid)
{
    if (pid <= 0)
    {
        juce::Logger::writeToLog ("Refusing to terminate process id " + juce::String (pid));
        return -1;
    }

    return ::kill (pid, SIGTERM);
}
} // namespace Corvane::AppLaunch
