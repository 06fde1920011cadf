/*
 * Decodes a change blob into ChangeRecord values for checks: readAll drives one BinaryFormReader
 * through the blob, calling readRecord once per record until the bytes run out or a record fails.
 * Each record opens with a type byte. A whole-tree record then holds only a tree; every other type
 * holds a compressed-int path length, that many child indices, then the fields its type needs.
 * resolve later walks a decoded path from a root the caller supplies.
 */
#include "ChangeRecord.h"

#include "core/BinaryFormReader.h"
#include "sync/Synchroniser.h"

namespace corvane::test
{
namespace
{
using corvane::network::BinaryFormReader;
using namespace shared::Synchroniser;

bool readRecord (BinaryFormReader& reader, ChangeRecord& record)
{
    juce::uint8 type = 0;

    if (!reader.readByte (type))
        return false;

    record.type = type;

    // A whole-tree record carries no path.
    if (type == fullSync)
        return reader.readTree (record.child);

    int length = 0;

    // A negative length, or one larger than the bytes left, is rejected before the loop, so a
    // corrupt length cannot drive a long run of reads.
    if (!reader.readCompressedInt (length) || length < 0 || (size_t) length > reader.getNumBytesRemaining())
        return false;

    for (int i = 0; i < length; ++i)
    {
        int index = 0;

        if (!reader.readCompressedInt (index))
            return false;

        record.path.add (index);
    }

    switch (type)
    {
        case propertyChanged:
            return reader.readString (record.property) && reader.readVar (record.value);
        case childAdded:
            return reader.readCompressedInt (record.index) && reader.readTree (record.child);
        case childRemoved:
            return reader.readCompressedInt (record.index);
        case childMoved:
            return reader.readCompressedInt (record.index) && reader.readCompressedInt (record.newIndex);
        case propertyRemoved:
            return reader.readString (record.property);
        // An unknown type byte fails the record, and readAll stops there.
        default:
            return false;
    }
}
} // namespace

juce::ValueTree ChangeRecord::resolve (const juce::ValueTree& root) const
{
    auto tree = root;

    // An empty path yields the root itself; an index with no child gives an invalid tree, and
    // later steps keep it invalid.
    for (const auto step : path)
        tree = tree.getChild (step);

    return tree;
}

std::vector<ChangeRecord> ChangeRecord::readAll (const void* data, size_t size, bool* complete)
{
    std::vector<ChangeRecord> records;
    BinaryFormReader reader (data, size);
    bool whole = true;

    while (!reader.isExhausted())
    {
        ChangeRecord record;

        // The half-decoded record is dropped and the records before it are kept; an empty blob
        // gives no records and reports complete.
        if (!readRecord (reader, record))
        {
            whole = false;
            break;
        }

        records.push_back (std::move (record));
    }

    if (complete != nullptr)
        *complete = whole;

    return records;
}
} // namespace corvane::test
