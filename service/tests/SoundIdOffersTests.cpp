// The import offers the control clients owe answers to: a client that never answers does not make
// them grow without bound, and its late answers still line up with the offers it was sent.

#include "SoundIdManager/SoundIdOffers.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

TEST (SoundIdOffers, AConnectionThatDoesNotAnswerKeepsABoundedNumberOfOffersAndItsAnswersStillLineUp)
{
    corvane::test::LogCapture log;
    SoundIdOffers offers;
    const juce::Array<int> silentAndPrompt{1, 2};
    constexpr int sent = 100;

    for (int i = 0; i < sent; ++i)
    {
        offers.add (SoundIdOffers::Source::profileMessage, silentAndPrompt);
        EXPECT_EQ (offers.take (2), SoundIdOffers::Answered::currentOffer);
    }

    EXPECT_EQ (offers.keptFor (1), SoundIdOffers::maximumKeptPerConnection);
    EXPECT_EQ (offers.keptFor (2), 0);
    EXPECT_TRUE (
        log.contains ("SoundID offers: 1 connections owe more than 16 answers; their oldest offer is forgotten"))
        << log.all();

    // The silent connection answers at last, in order: only its answer to the newest offer counts.
    for (int i = 0; i < sent - 1; ++i)
        ASSERT_EQ (offers.take (1), SoundIdOffers::Answered::replacedOffer) << i;

    EXPECT_EQ (offers.take (1), SoundIdOffers::Answered::currentOffer);
    EXPECT_EQ (offers.take (1), SoundIdOffers::Answered::nothingOwed);
}
