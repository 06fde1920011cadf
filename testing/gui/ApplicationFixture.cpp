#include "ApplicationFixture.h"

#include "process/SingleInstance.h"
#include "state/FileManager.h"
#include "testing/TemporaryFolder.h"
#include "testing/XErrorTolerance.h"

#include <sys/stat.h>

namespace corvane::test
{
namespace
{
juce::JUCEApplicationBase* createClient()
{
    return new VexClientApplication();
}

// The address of the system's message bus, through which the zeroconf library reaches its daemon.
constexpr const char* systemBusVariable = "DBUS_SYSTEM_BUS_ADDRESS";

juce::String swapEnvironment (const char* name, const juce::String& value)
{
    const auto previous = juce::SystemStats::getEnvironmentVariable (name, {});
    setenv (name, value.toRawUTF8(), 1);
    return previous;
}

void restoreEnvironment (const char* name, const juce::String& previous)
{
    if (previous.isEmpty())
        unsetenv (name);
    else
        setenv (name, previous.toRawUTF8(), 1);
}
} // namespace

ApplicationFixture::ApplicationFixture (Zeroconf zeroconf)
    : folder (createTemporaryFolder ("client-app"))
    , home (folder.getChildFile ("home"))
    , bundle (folder.getChildFile ("VEXA Control.app"))
    , processes (std::make_shared<RecordingProcessControl::Record>())
{
    home.createDirectory();
    const auto runtime = folder.getChildFile ("run");
    runtime.createDirectory();
    runtime.setExecutePermission (true);
    chmod (runtime.getFullPathName().toRawUTF8(), 0700);

    bundle.getChildFile ("VEXA Control").create();
    bundle.getChildFile ("CorvaneDeviceManager.app").getChildFile ("CorvaneDeviceManager").create();
    processes->bundle = bundle;

    previousHome = swapEnvironment ("HOME", home.getFullPathName());
    previousRuntime = swapEnvironment (shared::SingleInstance::runtimeFolderVariable, runtime.getFullPathName());
    previousLoopback = swapEnvironment ("CORVANE_NETWORK_LOOPBACK", "1");

    // The zeroconf daemon is reached over the system's message bus; a bus address where nothing
    // listens leaves the application without it.
    previousBus = juce::SystemStats::getEnvironmentVariable (systemBusVariable, {});

    if (zeroconf == Zeroconf::none)
        swapEnvironment (systemBusVariable, "unix:path=" + folder.getChildFile ("no-bus").getFullPathName());

    // The application base asserts that it runs in a stand-alone program, which is what a
    // factory function says; this one is never called.
    juce::JUCEApplicationBase::createInstance = &createClient;
    application = std::make_unique<VexClientApplication> (std::make_unique<RecordingProcessControl> (processes));
}

ApplicationFixture::~ApplicationFixture()
{
    shutdown();
    application.reset();
    juce::JUCEApplicationBase::createInstance = nullptr;

    restoreEnvironment (systemBusVariable, previousBus);
    restoreEnvironment ("CORVANE_NETWORK_LOOPBACK", previousLoopback);
    restoreEnvironment (shared::SingleInstance::runtimeFolderVariable, previousRuntime);
    restoreEnvironment ("HOME", previousHome);
    folder.deleteRecursively();
}

void ApplicationFixture::initialise (const juce::String& commandLine)
{
    jassert (!initialised);
    initialised = true;

    // The windows the application opens need Xlib errors tolerated, which takes JUCE's X
    // connection to be up first.
    juce::Desktop::getInstance().getDisplays();
    tolerateXErrors();
    application->initialise (commandLine);
}

bool ApplicationFixture::initialiseWithStateFile (const juce::ValueTree& state)
{
    if (state.isValid() && !shared::FileManager::replaceStateFileWithValueTree (state))
        return false;

    initialise();
    return getWindowManager() != nullptr;
}

void ApplicationFixture::shutdown()
{
    if (!initialised || shutDown)
        return;

    shutDown = true;
    application->shutdown();
}

juce::File ApplicationFixture::getLogFile() const
{
    return application->getLogFile();
}

juce::StringArray ApplicationFixture::logLines() const
{
    juce::StringArray lines;
    lines.addLines (getLogFile().loadFileAsString());
    lines.removeEmptyStrings();
    return lines;
}

bool ApplicationFixture::hasQuit()
{
    return juce::MessageManager::getInstance()->hasStopMessageBeenSent();
}
} // namespace corvane::test
