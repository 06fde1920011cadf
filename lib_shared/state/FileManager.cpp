/*
 * Reads and writes the per-user state file as the XML of one value tree. Public calls take a
 * StateFileLock on the file. readStateTree then loads the tree: it creates an empty root of type
 * _appName when the file is missing, or moves an unparsable file aside first. writeStateTree saves
 * through FileReplacer. modifyStateFile is the shared read-modify-write path that
 * updateStateFileChildWithValueTree and other callers build on. configure changes the path and the
 * root type for every later call.
 */
#include "state/FileManager.h"

#include "corvane_text/ExternalText.h"
#include "state/FileReplacer.h"
#include "state/StateFileLock.h"

namespace shared
{
void FileManager::configure (const juce::String& companyName, const juce::String& appName)
{
    _companyName = companyName;
    _appName = appName;
}

juce::File FileManager::getStateFilePath()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Application Support")
        .getChildFile (_companyName)
        .getChildFile (_appName)
        .getChildFile ("state.xml");
}

juce::File FileManager::getLocalStateFile()
{
    auto file = getStateFilePath();
    // The check's result is ignored; the path is returned either way, after a best-effort repair.
    checkStateFileValidity (file);
    return file;
}

bool FileManager::checkStateFileValidity (const juce::File& file)
{
    const StateFileLock lock (file);
    // The lock is held only during this check, so the file can change again once the call returns.
    return lock.isLocked() && readStateTree (file).has_value();
}

std::optional<juce::ValueTree> FileManager::readStateTree (const juce::File& file)
{
    const juce::ValueTree emptyRoot{juce::Identifier (_appName)};

    // Something that exists but is not a file, such as a directory, is refused rather than
    // replaced.
    if (file.exists() && !file.existsAsFile())
    {
        juce::Logger::writeToLog ("The state file " + file.getFullPathName() +
                                  " is not a regular file and cannot be read; left unchanged");
        return std::nullopt;
    }

    if (!file.existsAsFile())
    {
        // Parent folders are created on a first run. If the write fails, nothing is returned, so
        // callers never act on a tree that was not saved.
        if (!file.getParentDirectory().createDirectory() || !writeStateTree (file, emptyRoot))
            return std::nullopt;

        return emptyRoot;
    }

    juce::FileInputStream input (file);

    if (!input.openedOk())
    {
        juce::Logger::writeToLog ("Cannot read the state file " + file.getFullPathName() + ": " +
                                  input.getStatus().getErrorMessage());
        return std::nullopt;
    }

    juce::MemoryBlock bytes;
    input.readIntoMemoryBlock (bytes);

    // Some editors save the file with a byte-order mark, which the XML parser refuses.
    const auto* data = static_cast<const char*> (bytes.getData());
    const auto mark = shared::ExternalText::byteOrderMarkLength (data, bytes.getSize());
    const auto checked = shared::ExternalText::refuseInvalid (data + mark, bytes.getSize() - mark, "the state file");
    // Bytes refused as text become an empty string, which cannot parse, so control reaches the
    // move-aside step with checked empty.
    const auto text = checked.value_or (juce::String());

    if (auto xml = juce::parseXML (text))
    {
        auto tree = juce::ValueTree::fromXml (*xml);

        if (tree.isValid())
            return tree;
    }

    // Keep what could not be parsed (or was not text) for the user to inspect or restore; never
    // overwrite it.
    if (!checked || text.trim().isNotEmpty())
    {
        const auto aside = file.getParentDirectory().getNonexistentChildFile ("state.unreadable", ".xml", false);

        if (!file.moveFileTo (aside))
        {
            juce::Logger::writeToLog ("The state file " + file.getFullPathName() +
                                      " cannot be parsed and cannot be moved aside; left unchanged");
            return std::nullopt;
        }

        juce::Logger::writeToLog ("The state file could not be parsed; moved it aside to " + aside.getFullPathName());
    }

    if (!writeStateTree (file, emptyRoot))
        return std::nullopt;

    return emptyRoot;
}

bool FileManager::writeStateTree (const juce::File& file, const juce::ValueTree& tree)
{
    // The XML is written with CRLF line ends.
    const auto written = FileReplacer::replaceWithText (file, tree.toXmlString(), "\r\n");

    if (written.wasOk())
        return true;

    juce::Logger::writeToLog ("Cannot write the state file: " + written.getErrorMessage());
    return false;
}

juce::ValueTree FileManager::getValueTreeFromStateFile()
{
    return readStateFile (StateFileLock::defaultTimeoutMs).value_or (juce::ValueTree{juce::Identifier (_appName)});
}

std::optional<juce::ValueTree> FileManager::readStateFile (int lockTimeoutMs)
{
    const auto file = getStateFilePath();
    const StateFileLock lock (file, lockTimeoutMs);

    if (!lock.isLocked())
        return std::nullopt;

    return readStateTree (file);
}

bool FileManager::replaceStateFileWithValueTree (juce::ValueTree tree)
{
    if (!tree.isValid())
        return false;

    const auto file = getStateFilePath();
    const StateFileLock lock (file);

    // Missing folders are created. The lock guards only this write, not any earlier read by the
    // caller.
    return lock.isLocked() && file.getParentDirectory().createDirectory() && writeStateTree (file, tree);
}

bool FileManager::modifyStateFile (const std::function<bool (juce::ValueTree& root)>& change, int lockTimeoutMs)
{
    const auto file = getStateFilePath();
    const StateFileLock lock (file, lockTimeoutMs);

    if (!lock.isLocked())
        return false;

    auto root = readStateTree (file);

    // When change returns false, the file is left as it was and the call reports false.
    if (!root.has_value() || !change (*root))
        return false;

    return writeStateTree (file, *root);
}

bool FileManager::updateStateFileChildWithValueTree (juce::ValueTree tree)
{
    if (!tree.isValid())
        return false;

    return modifyStateFile (
        [&tree] (juce::ValueTree& root)
        {
            replaceChild (root, tree);
            return true;
        });
}

void FileManager::replaceChild (juce::ValueTree& root, const juce::ValueTree& tree)
{
    auto child = root.getChildWithName (tree.getType());

    if (!child.isValid())
    {
        child = juce::ValueTree (tree.getType());
        root.appendChild (child, nullptr);
    }

    // The child's properties and children are replaced wholesale, so anything missing from tree is
    // removed from that child.
    child.copyPropertiesAndChildrenFrom (tree, nullptr);
}
} // namespace shared
