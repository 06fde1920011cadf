// What one client edit costs in change records, on a tree of flagship size: encoding (a property
// change heard by the synchroniser), decoding a received record and applying it to a mirror.
// For comparison, the same edit carried as the changed `param` node in XML text.

#include "FlagshipSizedTree.h"
#include "model/IDs.h"
#include "sync/ThrottledValueTreeSynchroniser.h"

#include <benchmark/benchmark.h>

#include <array>

using shared::ThrottledValueTreeSynchroniser;

namespace
{
/** Two gain values that the benchmarks alternate between, so that every write is a change. */
const std::array<juce::var, 2> gains{juce::var (-6.0), juce::var (-12.5)};

/** The change record that the synchroniser sends when the deep `param` of `tree` takes `value`. */
juce::MemoryBlock recordFor (const FlagshipSizedTree& tree, const juce::var& value)
{
    juce::CriticalSection lock;
    juce::MemoryBlock record;
    juce::WaitableEvent sent;

    {
        ThrottledValueTreeSynchroniser synchroniser (
            tree.root,
            [&] (const void* data, size_t size)
            {
                const juce::ScopedLock scoped (lock);
                record = juce::MemoryBlock (data, size);
                sent.signal();
            },
            ThrottledValueTreeSynchroniser::allChanges);

        auto param = tree.deepParam;
        param.setProperty (shared::IDs::value, value, nullptr);
        sent.wait (5000);
    }

    const juce::ScopedLock scoped (lock);
    return record;
}

/** The tree, a mirror of it and the two records, built once. */
struct Fixture
{
    static Fixture& get()
    {
        static Fixture fixture;
        return fixture;
    }

    FlagshipSizedTree source;
    juce::ValueTree mirror{source.root.createCopy()};
    std::array<juce::MemoryBlock, 2> records{recordFor (source, gains[0]), recordFor (source, gains[1])};
};

/** The fixture's tree watched by a synchroniser as the service publishes it (allChanges); its
    records go nowhere. */
class PublishedTree
{
public:
    /** Sets the deep `param` to gains[which]: the synchroniser encodes the change. */
    void edit (size_t which) { param.setProperty (shared::IDs::value, gains[which], nullptr); }

private:
    ThrottledValueTreeSynchroniser synchroniser{Fixture::get().source.root, [] (const void*, size_t) {},
                                                ThrottledValueTreeSynchroniser::allChanges};
    juce::ValueTree param{Fixture::get().source.deepParam};
};

/** A property change heard and encoded by the service's synchroniser. */
void BM_ChangeRecordEncode (benchmark::State& state)
{
    PublishedTree published;
    size_t i = 0;

    for (auto _ : state)
        published.edit (++i & 1);

    state.counters["record_bytes"] = (double) Fixture::get().records[0].getSize();
}

/** A received record read whole: header, path, property name and value. */
void BM_ChangeRecordDecode (benchmark::State& state)
{
    const auto& record = Fixture::get().records[0];

    for (auto _ : state)
        ThrottledValueTreeSynchroniser::logPropertyChange ({}, record.getData(), record.getSize());
}

/** A received record applied to a mirror: the path walked down and the value set. */
void BM_ChangeRecordApply (benchmark::State& state)
{
    auto& fixture = Fixture::get();
    size_t i = 0;

    for (auto _ : state)
    {
        const auto& record = fixture.records[++i & 1];

        if (!ThrottledValueTreeSynchroniser::applyChange (fixture.mirror, record.getData(), record.getSize(), nullptr))
            state.SkipWithError ("record not applied");
    }
}

/** One edit end to end in change records: the change encoded at the sender, the record applied at
    the receiver. */
void BM_PropertyRecordEncodedAndApplied (benchmark::State& state)
{
    auto& fixture = Fixture::get();
    PublishedTree published;
    size_t i = 0;

    for (auto _ : state)
    {
        const auto which = ++i & 1;
        published.edit (which);
        const auto& record = fixture.records[which];
        ThrottledValueTreeSynchroniser::applyChange (fixture.mirror, record.getData(), record.getSize(), nullptr);
    }
}

/** The tree change alone, with no one listening: the part that both ways of carrying an edit share. */
void BM_ParamValueChangeAlone (benchmark::State& state)
{
    auto param = Fixture::get().source.deepParam;
    size_t i = 0;

    for (auto _ : state)
        param.setProperty (shared::IDs::value, gains[++i & 1], nullptr);
}

/** The same edit carried as the changed `param` node in XML: the change made, the node written as
    text and parsed back into a tree (not even put into a mirror). */
void BM_ParamNodeThroughXml (benchmark::State& state)
{
    auto param = Fixture::get().source.deepParam;
    size_t i = 0;

    for (auto _ : state)
    {
        param.setProperty (shared::IDs::value, gains[++i & 1], nullptr);
        auto parsed = juce::ValueTree::fromXml (param.toXmlString());
        benchmark::DoNotOptimize (parsed);
    }
}
} // namespace

BENCHMARK (BM_ChangeRecordEncode);
BENCHMARK (BM_ChangeRecordDecode);
BENCHMARK (BM_ChangeRecordApply);
BENCHMARK (BM_PropertyRecordEncodedAndApplied);
BENCHMARK (BM_ParamNodeThroughXml);
BENCHMARK (BM_ParamValueChangeAlone);
