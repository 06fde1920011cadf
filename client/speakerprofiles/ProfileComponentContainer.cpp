/*
 * Places the panel's tiles by their position index, taking only those inside its range. It holds a
 * reference to the panel's vector, so it sees tiles the owner adds or removes, and that vector
 * must outlive it. Rows are ProfileComponent::height tall, and getNumRows sizes the list to reach
 * the last used position.
 */
#include "ProfileComponentContainer.h"

#include "ProfileComponent.h"

ProfileComponentContainer::ProfileComponentContainer (const std::vector<std::unique_ptr<ProfileComponent>>& allTiles,
                                                      int start, int end)
    : juce::Component ("ProfileComponentContainer")
    , tiles (allTiles)
    , range (start, juce::jmax (start, end))
{
}

void ProfileComponentContainer::resized()
{
    for (const auto& tile : tiles)
        if (holds (tile->getPositionIndex()))
            tile->setBounds (0, (tile->getPositionIndex() - range.getStart()) * ProfileComponent::height, getWidth(),
                             ProfileComponent::height);
}

int ProfileComponentContainer::getDisplayedProfileCount() const
{
    int count = 0;

    for (const auto& tile : tiles)
        if (tile->isInUse() && holds (tile->getPositionIndex()))
            ++count;

    return count;
}

int ProfileComponentContainer::getLastActiveProfilePosition() const
{
    int last = -1;

    for (const auto& tile : tiles)
        if (tile->isInUse() && holds (tile->getPositionIndex()))
            last = juce::jmax (last, tile->getPositionIndex());

    return last;
}

int ProfileComponentContainer::getNumRows() const
{
    const auto last = getLastActiveProfilePosition();
    // With range start 4 and used positions 4 and 7, the count is 2 and last is 7, giving max (2,
    // 4) = 4 rows. No used tile gives 0.
    return last < 0 ? 0 : juce::jmax (getDisplayedProfileCount(), last - range.getStart() + 1);
}
