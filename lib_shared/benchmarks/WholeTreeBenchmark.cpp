// The whole tree that a newly connected client receives first (message 104), for a tree of
// flagship size: written and framed as the service sends it, and read back as a client installs
// it.

#include "FlagshipSizedTree.h"
#include "controller/NetworkController.h"
#include "core/BinaryFormReader.h"
#include "messages/ValueTreeMessage.h"
#include "transport/PeerFrame.h"

#include <benchmark/benchmark.h>

using namespace corvane::network;

namespace
{
/** The largest message that the peer layer sends over TCP by default. */
constexpr size_t tcpLimit = 1000000;

const FlagshipSizedTree& flagship()
{
    static const FlagshipSizedTree tree;
    return tree;
}

juce::MemoryBlock binaryFormOf (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream stream;
    tree.writeToStream (stream);
    return stream.getMemoryBlock();
}

/** Tree to TCP frame: the binary form, the 104 message around it, the peer frame. */
void BM_WholeTreeEncode (benchmark::State& state)
{
    const auto& tree = flagship();
    size_t frameBytes = 0;

    for (auto _ : state)
    {
        shared::messages::ValueTreeMessage<104> message;
        message.data = binaryFormOf (tree.root);
        auto buffer =
            NetworkController::serialise ([&message] (NetworkStream& stream) { message.serialise (stream); }, tcpLimit);
        const auto frame = PeerFrame::encode (buffer);
        frameBytes = frame.getSize();
        benchmark::DoNotOptimize (frame.getData());
    }

    state.counters["frame_bytes"] = (double) frameBytes;
    state.counters["params"] = tree.numParams;
}

/** Binary form to tree, through the bounded reader a client uses on received bytes. */
void BM_WholeTreeDecode (benchmark::State& state)
{
    const auto data = binaryFormOf (flagship().root);

    for (auto _ : state)
    {
        BinaryFormReader reader (data.getData(), data.getSize());
        juce::ValueTree received;

        if (!reader.readTree (received))
            state.SkipWithError ("tree not read");

        benchmark::DoNotOptimize (received);
    }

    state.counters["tree_bytes"] = (double) data.getSize();
}
} // namespace

BENCHMARK (BM_WholeTreeEncode)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_WholeTreeDecode)->Unit (benchmark::kMillisecond);
