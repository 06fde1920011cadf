/*
 * Filters a received change block down to the property changes that hit one node of the mirror.
 */
#include "ReceivedMessage.h"

#include "sync/Synchroniser.h"

namespace corvane::test
{
std::vector<ChangeRecord> ReceivedMessage::propertyRecords (const juce::ValueTree& root,
                                                            const juce::Identifier& property,
                                                            const juce::ValueTree& target) const
{
    std::vector<ChangeRecord> found;

    for (const auto& record : records)
        if (record.type == shared::Synchroniser::propertyChanged && record.property == property.toString() &&
            record.resolve (root) == target)
            found.push_back (record);

    return found;
}
} // namespace corvane::test
