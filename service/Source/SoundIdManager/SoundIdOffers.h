#pragma once

#include <juce_core/juce_core.h>

#include <deque>
#include <map>
#include <optional>

/** The import offers (main-link message 109) that the control clients still owe an answer to.
    Each main-link connection answers the offers it was sent in the order it received them, once
    each, so an answer from a connection answers the oldest offer that connection still owes.
    Only the newest offer can be acted on: an answer to an offer that a newer one replaced, or from
    a connection that owes none, is refused. Message thread only. */
class SoundIdOffers
{
public:
    /** Where the offered profile came from: link message 112 or 113, or device command 8. */
    enum class Source
    {
        profileMessage,
        encryptedProfileMessage,
        command
    };

    struct Offer
    {
        int serial = 0;
        Source source = Source::command;
        bool importStarted = false; ///< the first acceptance wins
    };

    /** What an answer from a connection answers. */
    enum class Answered
    {
        currentOffer,  ///< the newest offer
        replacedOffer, ///< an offer that a newer one replaced
        nothingOwed    ///< the connection owes no answer
    };

    /** The most offers kept per connection. A connection that owes more is a client that does not
        answer: its oldest offers are forgotten (one log line), and its answers to them still count,
        in order, as answers to replaced offers. */
    static constexpr int maximumKeptPerConnection = 16;

    /** Makes a new offer the current one, owed by each of the connections (the main link's
        accepted connections it is sent to). Connections that are not listed are forgotten. */
    const Offer& add (Source source, const juce::Array<int>& connections);

    /** Takes the oldest offer the connection owes. */
    Answered take (int connectionId);

    /** The newest offer, if there is one. */
    Offer* current() noexcept { return newest ? &*newest : nullptr; }

    /** How many offers are kept for the connection. */
    int keptFor (int connectionId) const;

private:
    struct Owed
    {
        std::deque<int> serials; ///< oldest first
        int forgotten = 0;       ///< older offers owed, all replaced, no longer kept
    };

    std::optional<Offer> newest;
    std::map<int, Owed> owed; ///< connection id -> offers owed
    int nextSerial = 1;
};
