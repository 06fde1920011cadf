#include "InkReading.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>

namespace corvane::gallery
{
namespace
{
constexpr double standsOut = 3.0;

/** An edge pixel fainter than this against what lies beneath adds nothing to a glyph's height. */
constexpr double visibleEdge = 1.5;

juce::Colour commonest (const std::map<juce::uint32, int>& counts)
{
    if (counts.empty())
        return {};

    return juce::Colour (std::max_element (counts.begin(), counts.end(),
                                           [] (const auto& a, const auto& b) { return a.second < b.second; })
                             ->first);
}
/** A pixel that shows something drawn over what lies beneath: one that differs visibly (a change
    of a unit or two in a channel is the rounding of a repainted gradient, not a glyph's edge). */
bool isInk (juce::Colour shown, juce::Colour beneath)
{
    return !test::PixelProbe::isClose (shown, beneath, 2);
}
} // namespace

std::vector<InkPixel> inkBetween (const test::PixelProbe& with, const test::PixelProbe& without)
{
    std::vector<InkPixel> ink;

    for (int y = 0; y < with.getImage().getHeight(); ++y)
        for (int x = 0; x < with.getImage().getWidth(); ++x)
            if (isInk (with.at (x, y), without.at (x, y)))
                ink.push_back ({x, y, with.at (x, y), without.at (x, y),
                                test::PixelProbe::contrastRatio (with.at (x, y), without.at (x, y))});

    return ink;
}

std::vector<InkPixel> inkOn (const test::PixelProbe& picture, juce::Colour background)
{
    std::vector<InkPixel> ink;

    for (int y = 0; y < picture.getImage().getHeight(); ++y)
        for (int x = 0; x < picture.getImage().getWidth(); ++x)
            if (isInk (picture.at (x, y), background))
                ink.push_back ({x, y, picture.at (x, y), background,
                                test::PixelProbe::contrastRatio (picture.at (x, y), background)});

    return ink;
}

StrokeReading readStrokes (const std::vector<InkPixel>& ink)
{
    StrokeReading reading;
    reading.pixels = (int) ink.size();

    if (ink.empty())
        return reading;

    // Glyph runs: pixels within one row and three columns of each other belong together.
    std::map<std::pair<int, int>, size_t> where;

    for (size_t i = 0; i < ink.size(); ++i)
        where[{ink[i].x, ink[i].y}] = i;

    std::vector<int> run (ink.size(), -1);
    int runs = 0;

    for (size_t start = 0; start < ink.size(); ++start)
    {
        if (run[start] >= 0)
            continue;

        std::vector<size_t> pending{start};
        run[start] = runs;

        while (!pending.empty())
        {
            const auto current = pending.back();
            pending.pop_back();

            for (int dy = -1; dy <= 1; ++dy)
            {
                for (int dx = -3; dx <= 3; ++dx)
                {
                    const auto found = where.find ({ink[current].x + dx, ink[current].y + dy});

                    if (found != where.end() && run[found->second] < 0)
                    {
                        run[found->second] = runs;
                        pending.push_back (found->second);
                    }
                }
            }
        }

        ++runs;
    }

    reading.ratio = 0.0;
    bool first = true;

    for (int r = 0; r < runs; ++r)
    {
        std::vector<const InkPixel*> pixels;
        std::set<int> rows;

        for (size_t i = 0; i < ink.size(); ++i)
        {
            if (run[i] == r)
            {
                pixels.push_back (&ink[i]);

                // The rows where the glyphs show, not their faint edges.
                if (ink[i].ratio >= visibleEdge)
                    rows.insert (ink[i].y);
            }
        }

        std::sort (pixels.begin(), pixels.end(), [] (const auto* a, const auto* b) { return a->ratio < b->ratio; });
        const auto* stroke = pixels[(pixels.size() - 1) * 3 / 4];

        if (first || stroke->ratio < reading.ratio)
        {
            reading.ratio = stroke->ratio;
            reading.ink = stroke->ink;
            reading.beneath = stroke->beneath;
        }

        // The text's height is its tallest run's: its capitals and digits, not a minus sign.
        if (!rows.empty())
            reading.glyphHeight = std::max (reading.glyphHeight, *rows.rbegin() - *rows.begin() + 1);

        first = false;
    }

    return reading;
}

StatesApart compareStates (const test::PixelProbe& first, const test::PixelProbe& second, juce::Colour background)
{
    StatesApart apart;
    std::map<juce::uint32, int> firstInk, secondInk, firstFaint, secondFaint;
    int either = 0, onlyOne = 0;
    const auto width = std::min (first.getImage().getWidth(), second.getImage().getWidth());
    const auto height = std::min (first.getImage().getHeight(), second.getImage().getHeight());

    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const auto firstRatio = test::PixelProbe::contrastRatio (first.at (x, y), background);
            const auto secondRatio = test::PixelProbe::contrastRatio (second.at (x, y), background);
            const bool a = isInk (first.at (x, y), background), b = isInk (second.at (x, y), background);

            if (firstRatio >= standsOut)
                ++firstInk[first.at (x, y).getARGB()];
            else if (a)
                ++firstFaint[first.at (x, y).getARGB()];

            if (secondRatio >= standsOut)
                ++secondInk[second.at (x, y).getARGB()];
            else if (b)
                ++secondFaint[second.at (x, y).getARGB()];

            // A mark: drawn in one state, standing out there at 3:1, and absent in the other; the
            // share is of all that stands out in either (a faint halo around both is no part).
            either += firstRatio >= standsOut || secondRatio >= standsOut ? 1 : 0;
            onlyOne += (a && !b && firstRatio >= standsOut) || (b && !a && secondRatio >= standsOut) ? 1 : 0;
        }
    }

    // A state whose drawing stands out nowhere is read by what it draws, faint as that is, not
    // by the background around it.
    const auto shown =
        [background] (const std::map<juce::uint32, int>& standing, const std::map<juce::uint32, int>& faint)
    { return !standing.empty() ? commonest (standing) : (!faint.empty() ? commonest (faint) : background); };
    apart.first = shown (firstInk, firstFaint);
    apart.second = shown (secondInk, secondFaint);
    apart.luminance = test::PixelProbe::contrastRatio (apart.first, apart.second);
    apart.shape = either > 0 ? (double) onlyOne / (double) either : 0.0;
    return apart;
}
} // namespace corvane::gallery
