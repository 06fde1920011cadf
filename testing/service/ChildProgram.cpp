#include "ChildProgram.h"
#include "TcpSockets.h"

#include "testing/MessagePump.h"
#include "testing/soundid/SoundIdWire.h"

#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace corvane::test
{
juce::StringArray onComputer (pid_t computer, const juce::StringArray& command)
{
    juce::StringArray entered{"/usr/bin/nsenter", "--target", juce::String (computer), "--net", "--mount", "--"};
    entered.addArray (command);
    return entered;
}

ChildProgram::ChildProgram (const juce::File& executable, const juce::StringArray& arguments,
                            const ProgramEnvironment& environment, const std::vector<int>& closedStandardSlots,
                            const juce::File& standardError)
{
    std::vector<std::string> argumentTexts{executable.getFullPathName().toStdString()}, environmentTexts;

    for (const auto& argument : arguments)
        argumentTexts.push_back (argument.toStdString());

    for (const auto& [name, value] : environment)
        environmentTexts.push_back ((name + "=" + value).toStdString());

    std::vector<char*> argv, envp;

    for (auto& text : argumentTexts)
        argv.push_back (text.data());

    for (auto& text : environmentTexts)
        envp.push_back (text.data());

    argv.push_back (nullptr);
    envp.push_back (nullptr);

    const auto errorFile = standardError == juce::File() ? -1
                                                         : open (standardError.getFullPathName().toRawUTF8(),
                                                                 O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);

    const auto parent = getpid();
    pid = fork();

    if (pid == 0)
    {
        // A test that runs out of time is killed outright, before any destructor runs: its
        // programs must not outlive it and go on advertising a service to the tests that follow.
        // Only calls that are safe between fork and exec in a threaded process.
        prctl (PR_SET_PDEATHSIG, SIGKILL);

        for (const auto slot : closedStandardSlots)
            close (slot);

        if (errorFile >= 0)
            dup2 (errorFile, STDERR_FILENO);

        if (getppid() == parent)
            execve (argv[0], argv.data(), envp.data());

        _exit (127);
    }

    if (errorFile >= 0)
        close (errorFile);

    started = pid > 0 && (standardError == juce::File() || errorFile >= 0);

    if (!started)
        pid = -1;
}

ChildProgram::~ChildProgram()
{
    if (pid > 0)
    {
        kill (pid, SIGKILL);
        waitpid (pid, &status, 0);
    }
}

bool ChildProgram::hasExited()
{
    if (pid <= 0)
        return true;

    if (waitpid (pid, &status, WNOHANG) == pid)
    {
        pid = -1;
        return true;
    }

    return false;
}

bool ChildProgram::waitForExit (int timeoutMs)
{
    return pumpUntil ([this] { return hasExited(); }, timeoutMs);
}

bool ChildProgram::exitedCleanly() const noexcept
{
    return getExitCode() == 0;
}

int ChildProgram::getExitCode() const noexcept
{
    return started && pid < 0 && WIFEXITED (status) ? WEXITSTATUS (status) : -1;
}

int ChildProgram::getTerminatingSignal() const noexcept
{
    return started && pid < 0 && WIFSIGNALED (status) ? WTERMSIG (status) : 0;
}

bool ChildProgram::sendSignal (int signal)
{
    return pid > 0 && kill (pid, signal) == 0;
}

juce::Array<int> listeningTcpPorts (pid_t pid)
{
    juce::Array<int> ports;
    const auto held = socketDescriptors (pid);

    for (const auto& socket : tcpSockets())
        if (socket.state == TcpSocket::listening && held.count (socket.inode) != 0)
            ports.addIfNotAlreadyThere (socket.localPort);

    return ports;
}

bool isTcpPortListenedOn (int port)
{
    for (const auto& socket : tcpSockets())
        if (socket.state == TcpSocket::listening && socket.localPort == port)
            return true;

    return false;
}

namespace
{
/** Whether the port answers a SoundID connected-devices request with its reply. */
bool answersSoundIdRequest (int port)
{
    juce::StreamingSocket socket;

    if (!socket.connect ("127.0.0.1", port, 2000))
        return false;

    const auto request = soundid::frame (soundid::join ({soundid::header (114), soundid::text ("")}));

    if (socket.write (request.data(), (int) request.size()) != (int) request.size())
        return false;

    // The peer listener may greet a new link with an announce of its own: only a reply of the
    // request's type counts (the type is the payload's first byte, after the frame's 16 bytes).
    std::uint8_t start[17] = {};
    return socket.waitUntilReady (true, 2000) == 1 && socket.read (start, (int) sizeof (start), true) == 17 &&
           start[16] == 114;
}
} // namespace

int peerListenerPort (pid_t pid)
{
    const auto ports = listeningTcpPorts (pid);

    if (ports.size() <= 1)
        return ports.isEmpty() ? 0 : ports[0];

    for (auto port : ports)
        if (!answersSoundIdRequest (port))
            return port;

    return 0;
}
} // namespace corvane::test
