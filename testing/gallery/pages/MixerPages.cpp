// The mixer window's content with three mixes and six slots: the input controls hidden and
// shown, one input group hidden, mix 2 expanded, a strip, a mix and the speakers muted; and the
// monitoring section alone.

#include "ComposedWindows.h"
#include "GalleryGrid.h"
#include "GalleryPage.h"
#include "controller/NetworkController.h"
#include "mixer/MixerComponent.h"
#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"
#include "testing/gui/TestDevice.h"

namespace corvane::gallery
{
namespace
{
namespace IDs = shared::IDs;
using test::TestDevice;

constexpr int slots = 6;
constexpr int mixerWidth = slots * ChannelStripContainer::slotWidth + 2 * MixerComponent::columnWidth;
constexpr int mixerHeight = 750;

class MixerPage : public juce::Component
{
public:
    MixerPage()
    {
        // Six pairs per mix: MIC, four OPT, one DAW.
        for (auto mix : device.getSection (IDs::Mixer))
            for (int index = 11; index >= slots - 1; --index)
                if (index != 9)
                    mix.removeChild (TestDevice::findIndexed (mix, IDs::Pair, index), nullptr);

        // Lit mutes: the main mix's first strip, the CUE A mix and the speakers.
        const auto mixer = device.getSection (IDs::Mixer);
        auto cueA = TestDevice::findIndexed (mixer, IDs::Mix, 1);
        auto speakers = device.getSection (IDs::Outputs).getChildWithName (IDs::Channel);
        const auto firstPair = TestDevice::findIndexed (TestDevice::findIndexed (mixer, IDs::Mix, 0), IDs::Pair, 0);
        for (auto mute : {TestDevice::findParam (firstPair, IDs::mute),
                          shared::ValueTreeHelpers::getParameter (cueA, IDs::mute, false),
                          shared::ValueTreeHelpers::getParameter (speakers, IDs::mute, false)})
            mute.setProperty (IDs::value, true, nullptr);

        auto& hidden = grid.add (makeMixer(), "input controls hidden, mix 0");

        auto& shown = grid.add (makeMixer(), "input controls shown");
        shown.getContainer().toggleInputControlsVisibility();
        shown.getContainer().mixSelected (0);

        auto& withoutMic = grid.add (makeMixer(), "MIC hidden");
        withoutMic.getMonitoring().getMicEye().setToggleState (false, juce::dontSendNotification);
        withoutMic.getMonitoring().onGroupVisibilityChanged (shared::mixer::MIC, false);

        auto& mix2 = grid.add (makeMixer(), "mix 2 expanded");
        mix2.getMixList().expandPanelFully (2, false);

        auto monitoring = std::make_unique<MonitoringComponent>();
        auto outputs = device.getSection (IDs::Outputs);
        monitoring->setOutputs (outputs, device.getService());
        monitoring->setMasterInput (device.getSection (IDs::RoomCorrection).getChildWithName (IDs::MasterInput),
                                    device.getService());
        grid.add (std::move (monitoring), "monitoring section");

        mixers = {&hidden, &shown, &withoutMic, &mix2};
        grid.fitToContent();
        addAndMakeVisible (grid);
        setSize (grid.getWidth(), grid.getHeight());
    }

    void resized() override
    {
        // Levels on every strip and mix, one frame each, so that the bars show.
        for (auto* mixer : mixers)
        {
            juce::Array<juce::var> inputLevels, mixLevels;

            for (int i = 0; i < 2 * slots; ++i)
                inputLevels.add (i % 2 == 0 ? 26000 : 6500);

            for (int i = 0; i < 6; ++i)
                mixLevels.add (i % 2 == 0 ? 40000 : 12000);

            mixer->getContainer().meterGroupData (inputLevels);
            mixer->getMixList().meterGroupData (mixLevels);
            ComposedWindows::stepMeters (*mixer);
        }
    }

private:
    std::unique_ptr<MixerComponent> makeMixer()
    {
        auto mixer = std::make_unique<MixerComponent> (meterClient, &commands);
        mixer->setSize (mixerWidth, mixerHeight);
        auto outputs = device.getSection (IDs::Outputs);
        auto masterInput = device.getSection (IDs::RoomCorrection).getChildWithName (IDs::MasterInput);
        mixer->setMixer (device.getSection (IDs::Mixer), device.getSection (IDs::Inputs), device.getService());
        mixer->setOutputs (outputs, device.getService());
        mixer->setMonitorInput (masterInput, device.getService());
        return mixer;
    }

    // Declared first: the mixers hold its trees and register with its meter client.
    TestDevice device;
    corvane::network::NetworkController controller{corvane::network::NetworkConfiguration ("_servus._test"),
                                                   {1, corvane::network::NodeType::ControlClient, "gallery", false, 0}};
    shared::MeterClient meterClient{controller};
    ComponentCommandManager commands;
    std::vector<MixerComponent*> mixers;
    GalleryGrid grid{2, mixerWidth + 8, mixerHeight + 8 + GalleryGrid::captionHeight};
};

const GalleryPageRegistration mixer ("mixer", [] { return std::make_unique<MixerPage>(); });
} // namespace
} // namespace corvane::gallery
