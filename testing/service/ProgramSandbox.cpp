/*
 * Builds a throwaway user setting for programs under test: a temporary folder with home and run
 * subfolders, and an environment copied from the test process and then pointed into them. start
 * passes that environment, the closed slots and the standard-error file as they stand at the call.
 * The state-file helpers read and write the file the programs keep under the sandbox's HOME.
 */
#include "ProgramSandbox.h"

#include "ProgramPaths.h"
#include "testing/TemporaryFolder.h"

#include <sys/stat.h>

extern char** environ;

namespace corvane::test
{
ProgramSandbox::ProgramSandbox (const juce::String& prefix)
    : folder (createTemporaryFolder (prefix))
{
    getHome().createDirectory();
    // The runtime folder must be the user's own and closed to others, as the service checks.
    mkdir (getRuntimeFolder().getFullPathName().toRawUTF8(), 0700);

    // Each "NAME=value" entry is split at its first '=', so "A=b=c" gives A the value "b=c".
    for (auto** entry = environ; *entry != nullptr; ++entry)
    {
        const juce::String text (*entry);
        environment[text.upToFirstOccurrenceOf ("=", false, false)] = text.fromFirstOccurrenceOf ("=", false, false);
    }

    // The overrides follow the copy, so they replace any values the test process had.
    environment["HOME"] = getHome().getFullPathName();
    environment["CORVANE_RUNTIME_DIR"] = getRuntimeFolder().getFullPathName();
    environment["CORVANE_NETWORK_LOOPBACK"] = "1";
    environment["AVAHI_COMPAT_NOWARN"] = "1";
    // Removed even when the test process itself sets it.
    environment.erase ("CORVANE_MOCK_DEVICE");
}

ProgramSandbox::~ProgramSandbox()
{
    folder.deleteRecursively();
}

ServiceLog ProgramSandbox::getLog (const juce::String& prefix) const
{
    return ServiceLog (getHome().getChildFile (".config/com.corvane.vexa"), prefix);
}

juce::File ProgramSandbox::getStateFile() const
{
    return getHome().getChildFile (".config/Application Support/Corvane/Vexa/state.xml");
}

juce::ValueTree ProgramSandbox::readStateFile() const
{
    // A missing or unparsable file gives no XML and so an invalid tree.
    if (const auto xml = juce::parseXML (getStateFile()))
        return juce::ValueTree::fromXml (*xml);

    return {};
}

bool ProgramSandbox::writeStateFile (const juce::ValueTree& tree) const
{
    const auto xml = tree.createXml();
    // The parent folder is made before writing; any step that fails returns false without trying
    // the rest.
    return xml != nullptr && getStateFile().getParentDirectory().createDirectory() && xml->writeTo (getStateFile());
}

std::unique_ptr<ChildProgram> ProgramSandbox::start (const juce::File& executable,
                                                     const juce::StringArray& arguments) const
{
    // These members are read at each call, so a change affects only programs started after it.
    return std::make_unique<ChildProgram> (executable, arguments, environment, closedStandardSlots, standardError);
}

std::unique_ptr<ChildProgram> ProgramSandbox::startService (const juce::StringArray& arguments) const
{
    return start (serviceProgram(), arguments);
}
} // namespace corvane::test
