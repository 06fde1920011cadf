/*
 * Counts refusals per peer under a lock and writes only a first line per reason plus a periodic
 * summary. The log call itself happens outside the lock.
 */
#include "core/RefusalLog.h"

namespace corvane::network
{
RefusalLog::RefusalLog (Clock source)
    : clock (source ? std::move (source) : [] { return juce::Time::getMillisecondCounter(); })
{
}

void RefusalLog::refused (const juce::String& peer, const juce::String& reason, const juce::String& line, int count)
{
    if (count <= 0)
        return;

    juce::String toWrite;

    {
        const juce::ScopedLock sl (lock);
        const auto now = clock();

        if (peers.find (peer) == peers.end() && peers.size() >= maxPeers)
            forgetQuietPeers (now);

        auto& record = peers[peer];

        if (record.reasonsLogged.insert (reason).second)
        {
            toWrite = line;
            // The written line stands for one refusal of the batch, and the rest of count (4 of 5,
            // say) join the unreported total.
            record.unreported += count - 1;

            // The summary period starts at the peer's first written line, and later new reasons do
            // not restart it.
            if (record.reasonsLogged.size() == 1)
                record.lastLineTime = now;
        }
        else
        {
            record.unreported += count;
        }

        // For example, 3 unreported after 12000 ms gives a line ending "in the last 12 s".
        // Unsigned subtraction keeps the elapsed time right across a wrap of the millisecond
        // counter.
        if (toWrite.isEmpty() && record.unreported > 0 && now - record.lastLineTime >= summaryPeriodMs)
        {
            toWrite = "Refused " + juce::String (record.unreported) + " more messages from " + peer + " in the last " +
                      juce::String ((now - record.lastLineTime) / 1000) + " s";
            record.unreported = 0;
            record.lastLineTime = now;
        }
    }

    if (toWrite.isNotEmpty())
        juce::Logger::writeToLog (toWrite);
}

void RefusalLog::forgetQuietPeers (juce::uint32 now)
{
    for (auto it = peers.begin(); it != peers.end();)
    {
        // Peers with no line for a full period are dropped; if none qualify, the peer whose name
        // sorts first goes.
        if (now - it->second.lastLineTime >= summaryPeriodMs)
            it = peers.erase (it);
        else
            ++it;
    }

    // Everybody spoke within the period: forget one all the same, so the table stays bounded.
    if (peers.size() >= maxPeers)
        peers.erase (peers.begin());
}
} // namespace corvane::network
