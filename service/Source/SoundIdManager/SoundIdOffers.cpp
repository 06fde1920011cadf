#include "SoundIdManager/SoundIdOffers.h"

const SoundIdOffers::Offer& SoundIdOffers::add (Source source, const juce::Array<int>& connections)
{
    newest = Offer{nextSerial++, source, false};

    // A connection that is gone cannot answer; a new one with its id (after the id counter wraps)
    // owes nothing of the old.
    for (auto it = owed.begin(); it != owed.end();)
        it = connections.contains (it->first) ? std::next (it) : owed.erase (it);

    for (auto id : connections)
        owed[id].push_back (newest->serial);

    return *newest;
}

SoundIdOffers::Answered SoundIdOffers::take (int connectionId)
{
    auto found = owed.find (connectionId);

    if (found == owed.end() || found->second.empty())
        return Answered::nothingOwed;

    const auto serial = found->second.front();
    found->second.pop_front();
    return newest && newest->serial == serial ? Answered::currentOffer : Answered::replacedOffer;
}
