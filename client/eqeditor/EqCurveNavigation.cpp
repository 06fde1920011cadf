// Selecting, stepping through, adding and retiring the curve's bands.

#include "EqCurve.h"

#include "eq/FilterIds.h"

#include <algorithm>
#include <cmath>

// Walks every band: the given one becomes currentBand and its thumb is raised, and all the others
// are deselected and repainted. The given thumb's own selected flag is left to the caller, so
// selectNewFilterBand and removeCurrentFilterBand set it first.
void EqCurve::handleBandSelection (FilterBand* band)
{
    for (auto& each : bands)
    {
        auto& thumb = each->getThumb();

        if (each.get() == band)
        {
            currentBand = band;

            // Above the other thumbs, where it was placed at all.
            if (thumb.getParentComponent() == this)
                thumb.toFront (false);
        }
        else
        {
            thumb.setSelected (false);
            thumb.repaint();
        }
    }

    if (bandSelectedCallback != nullptr && currentBand != nullptr)
        bandSelectedCallback (currentBand->getIndex());
}

// stable_sort keeps bands of equal frequency in their previous relative order, so stepping among
// them repeats. Sorting in descending order lets the single forward search in
// internalSelectNextband also step backwards.
void EqCurve::sortNavigation (bool ascending)
{
    std::stable_sort (navigation.begin(), navigation.end(),
                      [ascending] (const FilterBand* a, const FilterBand* b) {
                          return ascending ? a->getFrequency() < b->getFrequency()
                                           : a->getFrequency() > b->getFrequency();
                      });
}

// Returns true even when there is no band to step to.
bool EqCurve::selectNextFilterBand()
{
    sortNavigation (true);
    internalSelectNextband();
    return true;
}

bool EqCurve::selectPreviousFilterBand()
{
    sortNavigation (false);
    internalSelectNextband();
    return true;
}

// With no current band in the list, the first entry is taken even if its thumb is hidden.
// Otherwise the search for a shown thumb runs from just after the current band, then wraps to the
// start, where it can land on the current band again. Example: with ascending frequencies 100, 500
// and 2000 and 2000 current, 100 is picked if it is shown.
void EqCurve::internalSelectNextband()
{
    if (navigation.empty())
        return;

    const auto isShown = [] (FilterBand* band) { return band->getThumb().isVisible(); };
    const auto current = std::find (navigation.begin(), navigation.end(), currentBand);
    FilterBand* chosen = nullptr;

    if (current == navigation.end())
    {
        chosen = navigation.front();
    }
    else
    {
        auto found = std::find_if (current + 1, navigation.end(), isShown);

        if (found == navigation.end())
            found = std::find_if (navigation.begin(), navigation.end(), isShown);

        if (found != navigation.end())
            chosen = *found;
    }

    if (chosen != nullptr)
        choose (*chosen);
}

void EqCurve::choose (FilterBand& band)
{
    auto& thumb = band.getThumb();
    thumb.setSelected (true);
    thumb.repaint();

    // As if the user pressed it: the band becomes current and a new undo step begins.
    if (thumb.mouseDownCallback != nullptr)
        thumb.mouseDownCallback (&thumb);
}

// Takes the first bypass band, in creation order, whose index lies in 0 to bandLimit - 1; without
// one, nothing changes. It selects directly, without the thumb's mouseDownCallback that choose
// uses.
void EqCurve::selectNewFilterBand()
{
    for (auto& band : bands)
    {
        // A slot without an index (a malformed tree) cannot be asked for.
        if (juce::isPositiveAndBelow (band->getIndex(), bandLimit) && band->getType() == shared::FilterIds::bypass)
        {
            band->getThumb().setSelected (true);
            band->getThumb().repaint();
            handleBandSelection (band.get());
            return;
        }
    }
}

// Only a parametric band can be retired. The bands are ranked by whole-hertz distance from it,
// with the retired band first on ties, and the nearest other band not in bypass takes over.
// Example: retiring 1000 Hz with bands at 800, 1200 and 3000 gives distances 200, 200 and 2000;
// 800 and 1200 keep their earlier navigation order, so whichever came first wins.
void EqCurve::removeCurrentFilterBand()
{
    if (currentBand == nullptr || currentBand->getType() != shared::FilterIds::parametric)
        return;

    auto* retired = currentBand;
    const auto centre = (int) retired->getFrequency();
    const auto distance = [centre] (const FilterBand* band)
    { return (int) std::abs (band->getFrequency() - (float) centre); };

    std::stable_sort (navigation.begin(), navigation.end(),
                      [&] (const FilterBand* a, const FilterBand* b)
                      {
                          const auto da = distance (a), db = distance (b);
                          return da != db ? da < db : (a == retired && b != retired);
                      });

    const auto successor = std::find_if (navigation.begin(), navigation.end(),
                                         [retired] (const FilterBand* band)
                                         { return band != retired && band->getType() != shared::FilterIds::bypass; });

    retired->setType (shared::FilterIds::bypass);

    // With no other band in use there is nothing to select: the band is retired all the same.
    if (successor == navigation.end())
    {
        // In this case bandSelectedCallback is not called; currentBand is cleared directly.
        retired->getThumb().setSelected (false);
        currentBand = nullptr;
        return;
    }

    (*successor)->getThumb().setSelected (true);
    (*successor)->getThumb().repaint();
    handleBandSelection (*successor);
}
