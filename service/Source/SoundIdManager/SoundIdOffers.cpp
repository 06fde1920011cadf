#include "SoundIdManager/SoundIdOffers.h"

#include <limits>

const SoundIdOffers::Offer& SoundIdOffers::add (Source source, const juce::Array<int>& connections)
{
    newest = Offer{nextSerial++, source, false};

    // A connection that is gone cannot answer; a new one with its id (after the id counter wraps)
    // owes nothing of the old.
    for (auto it = owed.begin(); it != owed.end();)
        it = connections.contains (it->first) ? std::next (it) : owed.erase (it);

    int over = 0;

    for (auto id : connections)
    {
        auto& owedBy = owed[id];
        owedBy.serials.push_back (newest->serial);

        if ((int) owedBy.serials.size() > maximumKeptPerConnection)
        {
            // Only the newest offer can be acted on, so the one forgotten was a replaced one.
            owedBy.serials.pop_front();
            owedBy.forgotten += owedBy.forgotten < std::numeric_limits<int>::max() ? 1 : 0;
            ++over;
        }
    }

    if (over > 0)
        juce::Logger::writeToLog ("SoundID offers: " + juce::String (over) + " connections owe more than " +
                                  juce::String (maximumKeptPerConnection) +
                                  " answers; their oldest offer is forgotten");

    return *newest;
}

SoundIdOffers::Answered SoundIdOffers::take (int connectionId)
{
    auto found = owed.find (connectionId);

    if (found == owed.end())
        return Answered::nothingOwed;

    if (found->second.forgotten > 0)
    {
        --found->second.forgotten;
        return Answered::replacedOffer;
    }

    if (found->second.serials.empty())
        return Answered::nothingOwed;

    const auto serial = found->second.serials.front();
    found->second.serials.pop_front();
    return newest && newest->serial == serial ? Answered::currentOffer : Answered::replacedOffer;
}

int SoundIdOffers::keptFor (int connectionId) const
{
    const auto found = owed.find (connectionId);
    return found != owed.end() ? (int) found->second.serials.size() : 0;
}
