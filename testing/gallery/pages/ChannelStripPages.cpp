// The mixer's channel strips: a mono and a stereo strip with the input controls hidden and shown,
// the colour lines of mixes 0, 1 and 2, and a channel slot unlinked and linked.

#include "GalleryGrid.h"
#include "GalleryPage.h"
#include "mixer/ChannelSlot.h"
#include "mixer/ChannelStripDirector.h"
#include "model/IDs.h"
#include "testing/gui/TestDevice.h"

namespace corvane::gallery
{
namespace
{
namespace IDs = shared::IDs;
using test::TestDevice;

// Two grids, one stacked above the other. The top one holds five mono strips: the inputs hidden
// and shown, then the lines of mixes 0, 1 and 2. The bottom one holds two stereo strips and two
// channel slots. Both are filled, fitted to their content, and only then placed, so the second can
// sit at the first one's final height.
class ChannelStripsPage : public juce::Component
{
public:
    ChannelStripsPage()
    {
        auto inputs = device.getSection (IDs::Inputs);
        auto mixer = device.getSection (IDs::Mixer);
        // Pair 0 of mix 0 stays unlinked. Pair 0 of mix 1 has its stereoLink value set to true
        // before any strip or slot is built from it.
        auto unlinked = TestDevice::findIndexed (TestDevice::findIndexed (mixer, IDs::Mix, 0), IDs::Pair, 0);
        auto linked = TestDevice::findIndexed (TestDevice::findIndexed (mixer, IDs::Mix, 1), IDs::Pair, 0);
        TestDevice::findParam (linked, IDs::stereoLink).setProperty (IDs::value, true, nullptr);

        for (const bool shown : {false, true})
            monoStrips.add (makeStrip (unlinked, 0, inputs, shown),
                            shown ? "mono, inputs shown" : "mono, inputs hidden");

        // An empty tree stands in for the inputs, so these three strips differ only in their mix
        // index.
        for (int mixIndex = 0; mixIndex <= 2; ++mixIndex)
            monoStrips.add (makeStrip (unlinked, mixIndex, {}, false), "mix " + juce::String (mixIndex) + " line");

        for (const bool shown : {false, true})
            wideStrips.add (makeStrip (linked, 1, inputs, shown),
                            shown ? "stereo, inputs shown" : "stereo, inputs hidden");

        wideStrips.add (std::make_unique<ChannelSlot> (unlinked, inputs, device.getService(), 0), "slot, link off");
        wideStrips.add (std::make_unique<ChannelSlot> (linked, inputs, device.getService(), 1), "slot, link on");

        monoStrips.fitToContent();
        wideStrips.fitToContent();
        addAndMakeVisible (monoStrips);
        addAndMakeVisible (wideStrips);
        wideStrips.setTopLeftPosition (0, monoStrips.getHeight());
        setSize (juce::jmax (monoStrips.getWidth(), wideStrips.getWidth()),
                 monoStrips.getHeight() + wideStrips.getHeight());
    }

private:
    /** The first strip of the pair, with the input controls of its inputs when `inputs` is valid,
        its meters at -12 and -40 dB. */
    std::unique_ptr<ChannelStripComponentBuilder> makeStrip (juce::ValueTree& pair, int mixIndex,
                                                             const juce::ValueTree& inputs, bool shown)
    {
        // Only the first strip of the pair is kept. Any others in the returned collection are
        // dropped when it goes out of scope.
        auto strips = ChannelStripDirector::makeChannelStrip (pair, device.getService(), mixIndex);
        auto strip = std::move (strips.front());

        // The loop condition tests the inputs tree on each pass, so an invalid tree adds no
        // controls. Slot position n takes the Channel whose index is n.
        for (int position = 0; inputs.isValid() && position < strip->getNumSlots(); ++position)
        {
            auto input = TestDevice::findIndexed (inputs, IDs::Channel, position);
            strip->createAndAddInputControls (input, device.getService(), position);
        }

        strip->setInputControlsVisibility (shown, false);

        // Meter 0 targets -12 dB and every other meter -40 dB.
        for (auto& meter : strip->getMeters())
            meter->setTargetLevel (meter->getIndex() == 0 ? -12.0 : -40.0);

        // The grid takes ownership once the strip is returned. This raw pointer stays usable only
        // while the grids live.
        levelled.push_back (strip.get());
        return strip;
    }

    void paint (juce::Graphics& g) override { g.fillAll (findColour (juce::ResizableWindow::backgroundColourId)); }

    // Each resize runs every meter's timer step once. This lets the levels set in makeStrip show
    // in a still picture without waiting for a timer tick.
    void resized() override
    {
        for (auto* strip : levelled)
            for (auto& meter : strip->getMeters())
                meter->timerCallback();
    }

    // Declared first: the strips hold its trees and value models.
    TestDevice device;
    // The strips made by makeStrip, which the grids own and this vector does not.
    std::vector<ChannelStripComponentBuilder*> levelled;
    // Five columns fit all five mono strips in one row. The wide grid has four columns, each 346
    // pixels wide.
    GalleryGrid monoStrips{5, 177, 624};
    GalleryGrid wideStrips{4, 346, 624};
};

const GalleryPageRegistration channelStrips ("channel-strips", [] { return std::make_unique<ChannelStripsPage>(); });
} // namespace
} // namespace corvane::gallery
