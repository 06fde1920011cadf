#include "AppLauncher.h"

#include "ApplicationBundle.h"
#include "ProcessList.h"
#include "corvane_text/ExternalText.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace Corvane::AppLaunch
{
namespace
{
/** Marks every descriptor from 3 up close-on-exec, so the started program inherits none of ours.
    Runs between fork and exec: system calls only. */
void closeInheritedDescriptors()
{
#if defined(SYS_close_range)
    constexpr unsigned int closeRangeCloexec = 1u << 2;

    if (::syscall (SYS_close_range, 3u, ~0u, closeRangeCloexec) == 0)
        return;
#endif

    for (int fd = 3; fd < 4096; ++fd)
        ::fcntl (fd, F_SETFD, FD_CLOEXEC);
}

/** The path with every link resolved, as the process list shows a running program's executable;
    the path itself when it cannot be resolved. */
juce::String getCanonicalPath (const juce::File& file)
{
    char resolved[PATH_MAX];

    if (::realpath (file.getFullPathName().toRawUTF8(), resolved) == nullptr)
        return file.getFullPathName();

    // A path that is not UTF-8 cannot be compared with the process list's: the unresolved one is.
    return shared::ExternalText::refuseInvalid (resolved, std::strlen (resolved), "a resolved program path")
        .value_or (file.getFullPathName());
}

/** Moves a descriptor of ours that took a standard slot (0 to 2, free in our process) above them,
    keeping it close-on-exec, so that it never takes the started program's standard slot; the
    descriptor itself when it stands above them already or cannot be moved. */
int aboveStandardSlots (int descriptor)
{
    if (descriptor > STDERR_FILENO)
        return descriptor;

    const int moved = ::fcntl (descriptor, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);

    if (moved < 0)
        return descriptor;

    ::close (descriptor);
    return moved;
}

/** Whether the program's standard slot leads to /dev/null instead of where ours leads: to a
    terminal (the program outlives us, and the terminal may be closed with us), or nowhere for the
    program: ours is closed, or holds a close-on-exec descriptor of ours that took the free slot
    (an inherited stream never carries that flag; a pipe, a file or a journal socket passes). Left
    free, the slot would go to the program's next file or socket, which would receive what it
    writes there. */
bool isNullForTheProgram (int slot)
{
    const int flags = ::fcntl (slot, F_GETFD);
    return flags < 0 || (flags & FD_CLOEXEC) != 0 || ::isatty (slot) == 1;
}

/** Makes a standard slot of the program lead to /dev/null, opened as `devNull`. When the open took
    that very slot (it was free), the descriptor loses its close-on-exec flag there instead, which
    a duplicate onto itself would keep. Runs between fork and exec. */
void leadToDevNull (int devNull, int slot)
{
    if (devNull == slot)
        ::fcntl (slot, F_SETFD, 0);
    else
        ::dup2 (devNull, slot);
}

void logLaunchFailure (const juce::File& executable, int error)
{
    juce::Logger::writeToLog ("Cannot launch " + executable.getFullPathName() + ": " +
                              juce::String (std::strerror (error)));
}

/** Writes errno to the pipe and leaves the child. Runs between fork and exec. */
[[noreturn]] void failChild (int errorPipe)
{
    const int error = errno;
    [[maybe_unused]] auto written = ::write (errorPipe, &error, sizeof (error));
    ::_exit (127);
}

/** Double fork: the intermediate child forks the program, then exits at once and is reaped here,
    so the program is adopted by init. The intermediate child leads a new process group before it
    forks, so the program is never in ours, where a terminal's Ctrl-C or hang-up, or a kill of our
    group, would end it before its exec; the program then leads a group of its own. A hang-up that
    ends the intermediate child while it is still in our group ends it before any program exists,
    and the launch fails. The program stays in our session: a new session would also be a
    scheduling group of its own (the kernel's autogroup), and a busy kernel has been seen to leave
    such a new group unscheduled for minutes, while this thread waits for the exec. A close-on-exec
    pipe reports an exec failure back; it closes without data when exec succeeds. The program
    reads /dev/null, and writes there what would go to our terminal or nowhere (isNullForTheProgram). */
bool startDetached (const juce::File& executable, const juce::StringArray& arguments)
{
    // Everything the children need is prepared before fork: after it only system calls are safe.
    std::vector<std::string> storage;
    storage.push_back (executable.getFullPathName().toStdString());

    for (const auto& argument : arguments)
        storage.push_back (argument.toStdString());

    std::vector<char*> argv;

    for (auto& s : storage)
        argv.push_back (s.data());

    argv.push_back (nullptr);

    const bool outputToNull = isNullForTheProgram (STDOUT_FILENO);
    const bool errorToNull = isNullForTheProgram (STDERR_FILENO);
    int errorPipe[2];

    if (::pipe2 (errorPipe, O_CLOEXEC) != 0)
    {
        logLaunchFailure (executable, errno);
        return false;
    }

    errorPipe[0] = aboveStandardSlots (errorPipe[0]);
    errorPipe[1] = aboveStandardSlots (errorPipe[1]);

    const pid_t intermediate = ::fork();

    if (intermediate < 0)
    {
        const int error = errno;
        ::close (errorPipe[0]);
        ::close (errorPipe[1]);
        logLaunchFailure (executable, error);
        return false;
    }

    if (intermediate == 0)
    {
        ::close (errorPipe[0]);

        if (::setpgid (0, 0) != 0)
            failChild (errorPipe[1]);

        const pid_t program = ::fork();

        if (program < 0)
            failChild (errorPipe[1]);

        if (program > 0)
            ::_exit (0);

        ::setpgid (0, 0);
        const int devNull = ::open ("/dev/null", O_RDWR | O_CLOEXEC);

        if (devNull >= 0)
        {
            leadToDevNull (devNull, STDIN_FILENO);

            if (outputToNull)
                leadToDevNull (devNull, STDOUT_FILENO);

            if (errorToNull)
                leadToDevNull (devNull, STDERR_FILENO);
        }

        closeInheritedDescriptors();
        ::execv (argv[0], argv.data());
        failChild (errorPipe[1]);
    }

    ::close (errorPipe[1]);

    int status = 0;
    pid_t reaped;

    do
        reaped = ::waitpid (intermediate, &status, 0);
    while (reaped < 0 && errno == EINTR);

    int childError = 0;
    ssize_t received;

    do
        received = ::read (errorPipe[0], &childError, sizeof (childError));
    while (received < 0 && errno == EINTR);

    ::close (errorPipe[0]);

    if (received > 0)
    {
        logLaunchFailure (executable, childError);
        return false;
    }

    if (reaped == intermediate && WIFSIGNALED (status))
    {
        juce::Logger::writeToLog ("Cannot launch " + executable.getFullPathName() +
                                  ": the child that starts it was ended by signal " + juce::String (WTERMSIG (status)));
        return false;
    }

    return true;
}
} // namespace

bool AppLauncher::LaunchAppAtURL (juce::StringRef pathRef, bool activate, juce::StringRef arguments, bool newInstance)
{
    juce::ignoreUnused (activate);
    const juce::String path (pathRef);

    // juce::File takes absolute paths only; anything else stays the invalid File, never a bundle.
    const auto bundle = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();

    if (!ApplicationBundle::isBundle (bundle))
    {
        juce::Logger::writeToLog ("Not an application bundle: " + path);
        return false;
    }

    const auto executable = ApplicationBundle::getExecutable (bundle);

    if (!newInstance && isProcessRunning (getCanonicalPath (executable)))
        return true;

    return startDetached (executable, splitArguments (arguments));
}

bool AppLauncher::startProgram (const juce::String& program, const juce::StringArray& arguments)
{
    if (program.containsChar ('/'))
        return startDetached (juce::File::isAbsolutePath (program) ? juce::File (program) : juce::File(), arguments);

    juce::StringArray folders;
    folders.addTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {});

    for (const auto& folder : folders)
    {
        if (!juce::File::isAbsolutePath (folder))
            continue;

        const auto candidate = juce::File (folder).getChildFile (program);

        if (candidate.existsAsFile() && ::access (candidate.getFullPathName().toRawUTF8(), X_OK) == 0)
            return startDetached (candidate, arguments);
    }

    juce::Logger::writeToLog ("Cannot launch " + program + ": not found in PATH");
    return false;
}

juce::StringArray AppLauncher::splitArguments (juce::StringRef arguments)
{
    juce::StringArray result;
    result.addTokens (arguments, true);
    return result;
}
} // namespace Corvane::AppLaunch
