#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class ProfileComponent;

/** Lays out the profile tiles whose positions lie in one range, one 25 px row per position from
    the range's start: the fixed list holds positions 0 to 3, the scrolled list the rest. */
class ProfileComponentContainer : public juce::Component
{
public:
    /** The panel's tiles (not owned) and the position range [start, end). */
    ProfileComponentContainer (const std::vector<std::unique_ptr<ProfileComponent>>& tiles, int start, int end);

    void resized() override;

    /** The tiles in use with a position in the range. */
    int getDisplayedProfileCount() const;

    /** The highest position in use within the range; -1 when none. */
    int getLastActiveProfilePosition() const;

    /** The rows the list needs: one per used tile, and the empty rows of positions left between
        them (a slot emptied at the device may leave its position unused), so that every used
        tile lies inside the list. */
    int getNumRows() const;

    juce::Range<int> getUserPositionRange() const noexcept { return range; }

    /** Whether the position lies in the range. */
    bool holds (int position) const noexcept { return range.contains (position); }

private:
    const std::vector<std::unique_ptr<ProfileComponent>>& tiles;
    juce::Range<int> range;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProfileComponentContainer)
};
