#include "Device/USB/Common/TreeFile.h"

#include "core/BinaryFormReader.h"
#include "state/FileReplacer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const juce::String TreeFile::temporaryExtension{".saving"};

juce::ValueTree TreeFile::read (const juce::File& file)
{
    // Opened once and checked through that descriptor, so the file cannot be swapped for a
    // folder, a device or a pipe between the check and the read.
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);

    if (fd < 0)
        return {};

    struct stat info;
    juce::MemoryBlock bytes;
    bool complete = false;

    if (::fstat (fd, &info) == 0 && S_ISREG (info.st_mode) && info.st_size > 0 && info.st_size <= maximumSize)
    {
        bytes.setSize ((size_t) info.st_size);
        size_t done = 0;

        while (done < bytes.getSize())
        {
            const auto n = ::read (fd, static_cast<char*> (bytes.getData()) + done, bytes.getSize() - done);

            if (n <= 0)
                break;

            done += (size_t) n;
        }

        complete = done == bytes.getSize();
    }

    ::close (fd);

    if (!complete)
    {
        juce::Logger::writeToLog ("Tree file not read: " + file.getFullPathName());
        return {};
    }

    corvane::network::BinaryFormReader reader (bytes.getData(), bytes.getSize());
    juce::ValueTree tree;

    if (!reader.readTree (tree))
    {
        juce::Logger::writeToLog ("File is not a tree: " + file.getFullPathName());
        return {};
    }

    return tree;
}

bool TreeFile::write (const juce::File& target, const juce::MemoryBlock& bytes,
                      const std::function<bool (const juce::File&, const juce::File&)>& moveIntoPlace)
{
    const auto folder = target.getParentDirectory();

    if (!folder.createDirectory())
    {
        juce::Logger::writeToLog ("Cannot create folder " + folder.getFullPathName());
        return false;
    }

    const auto temporary =
        folder.getNonexistentChildFile (target.getFileNameWithoutExtension(), temporaryExtension, false);

    // Every write is checked and flushed before the temporary file exists under its name: a
    // full disk must never leave a cut tree that the rename below would put in place.
    if (const auto written = shared::FileReplacer::replaceWithData (temporary, bytes.getData(), bytes.getSize());
        written.failed())
    {
        juce::Logger::writeToLog (written.getErrorMessage());
        temporary.deleteFile();
        return false;
    }

    if (!moveIntoPlace (temporary, target))
    {
        juce::Logger::writeToLog ("Cannot replace " + target.getFullPathName());
        temporary.deleteFile();
        return false;
    }

    return true;
}

bool TreeFile::renameOver (const juce::File& temporary, const juce::File& target)
{
    return ::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
}
