// The master section with two headphone rows (the flagship) and without any (the compact
// device), and the monitor section with both source rows (flagship) and with the input source
// only (compact).

#include "GalleryGrid.h"
#include "GalleryPage.h"
#include "model/IDs.h"
#include "panels/MasterPanel.h"
#include "panels/MonitorPanel.h"
#include "testing/gui/TestDevice.h"

namespace corvane::gallery
{
namespace
{
namespace IDs = shared::IDs;
using test::DeviceTreeBuilder;
using test::TestDevice;

/** A section bound to a device that lives as long as it does. */
template <typename Section> class SectionSample : public juce::Component
{
public:
    // prepare edits the device's tree before the section is bound, so the section shows those
    // values from its first paint.
    SectionSample (DeviceTreeBuilder::Model model, const std::function<void (TestDevice&)>& prepare)
        : device (model)
    {
        prepare (device);
        auto state = device.getState();

        // The branch is chosen at compile time. MasterPanel is bound to the outputs and the room
        // correction's master input; any other section gets the routers through deviceUpdated.
        if constexpr (std::is_same_v<Section, MasterPanel>)
            section.setModel (state.getChildWithName (IDs::Outputs),
                              state.getChildWithName (IDs::RoomCorrection).getChildWithName (IDs::MasterInput),
                              device.getService());
        else
            section.deviceUpdated (state.getChildWithName (IDs::Routers), device.getService());

        addAndMakeVisible (section);
    }

    void resized() override { section.setBounds (getLocalBounds()); }

private:
    // Declared before the section, so the device is built first and destroyed after the section
    // that reads its trees.
    TestDevice device;
    Section section;
};

void setParam (const juce::ValueTree& parent, const juce::String& name, const juce::var& value)
{
    // Sets the value of the parameter with the given name under parent, with no undo manager.
    TestDevice::findParam (parent, name).setProperty (IDs::value, value, nullptr);
}

juce::ValueTree output (TestDevice& device, int index)
{
    // The output channel whose index matches, searched for among the device's outputs.
    return TestDevice::findIndexed (device.getSection (IDs::Outputs), IDs::Channel, index);
}

class MasterSectionPage : public juce::Component
{
public:
    MasterSectionPage()
    {
        grid.add (std::make_unique<SectionSample<MasterPanel>> (
                      DeviceTreeBuilder::Model::flagship,
                      [] (TestDevice& d)
                      {
                          // Output 0 gets -24 dB with DIM on. Outputs 17 and 18 set the headphone
                          // rows: one at -30 dB, one muted.
                          setParam (output (d, 0), IDs::volume, -24.0);
                          setParam (output (d, 0), IDs::dim, true);
                          setParam (output (d, 17), IDs::volume, -30.0);
                          setParam (output (d, 18), IDs::mute, true);
                          auto input = d.getSection (IDs::RoomCorrection).getChildWithName (IDs::MasterInput);
                          // Mono is set on the master input rather than on an output.
                          setParam (input, IDs::mono, true);
                      }),
                  "flagship: DIM, mono and HP2 mute on");
        // On the compact device only output 0 is changed; its mute is turned on.
        grid.add (std::make_unique<SectionSample<MasterPanel>> (DeviceTreeBuilder::Model::compact, [] (TestDevice& d)
                                                                { setParam (output (d, 0), IDs::mute, true); }),
                  "compact: no headphone output, M on");
        grid.fitToContent();
        addAndMakeVisible (grid);
        setSize (grid.getWidth(), grid.getHeight());
    }

private:
    GalleryGrid grid{1, 1000, 200};
};

class MonitorSectionPage : public juce::Component
{
public:
    MonitorSectionPage()
    {
        grid.add (
            std::make_unique<SectionSample<MonitorPanel>> (DeviceTreeBuilder::Model::flagship, [] (TestDevice&) {}),
            "flagship: INPUT SRC and OUTPUT");
        grid.add (
            std::make_unique<SectionSample<MonitorPanel>> (DeviceTreeBuilder::Model::compact, [] (TestDevice&) {}),
            "compact: INPUT SRC only");
        grid.fitToContent();
        addAndMakeVisible (grid);
        setSize (grid.getWidth(), grid.getHeight());
    }

private:
    GalleryGrid grid{2, 400, 160};
};

// Each factory builds its page with fresh devices each time it runs.
const GalleryPageRegistration masterSection ("master-section", [] { return std::make_unique<MasterSectionPage>(); });
const GalleryPageRegistration monitorSection ("monitor-section", [] { return std::make_unique<MonitorSectionPage>(); });
} // namespace
} // namespace corvane::gallery
