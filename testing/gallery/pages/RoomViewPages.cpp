// The room view: every state of an output button with and without the selection halo and the
// solo dimming, the flagship's room with mutes and a solo, the room in setup mode with its
// selected output, and the compact device's three-output room.

#include "GalleryGrid.h"
#include "GalleryPage.h"
#include "lookandfeel/VexLookAndFeel.h"
#include "lookandfeel/VexPalette.h"
#include "model/IDs.h"
#include "room/RoomPanel.h"
#include "testing/gui/TestDevice.h"
#include "windows/WindowIDs.h"

namespace corvane::gallery
{
namespace
{
namespace IDs = shared::IDs;
using test::DeviceTreeBuilder;
using test::TestDevice;

/** One output button in a given state, outside any room. */
class OutputButtonSample : public juce::Component
{
public:
    // Styles the button as the room panel does, then feeds it the mute, solo, selection and setup
    // flags derived from one state value. The toggle is on for every state at or above selected;
    // the page's captions name states 3 to 5 as the selected ones.
    OutputButtonSample (RoomOutputButton::ButtonState state, bool setupMode, bool mutedBySolo)
        : button (nullptr, shared::OutputIds::SIDES, 9, "LW")
    {
        RoomPanel::setUpButtonStyle (button, VEX::ButtonStyle::roomOutput, VEX::getSpeakerGroupColour (1));
        button.updateMutedState (RoomOutputButton::isMutedState (state));
        button.updateSoloState (RoomOutputButton::isSoloedState (state));
        button.setToggleState (state >= RoomOutputButton::selected, juce::dontSendNotification);
        button.updateSetupPanelVisibility (setupMode);
        button.mutedBySolo = mutedBySolo;
        addAndMakeVisible (button);
        // Called once here so that the theme colours are set from the start, not only after a
        // later look-and-feel change.
        lookAndFeelChanged();
    }

    void lookAndFeelChanged() override
    {
        // The room view's own output colours of the theme.
        auto* vex = dynamic_cast<VexLookAndFeel*> (&getLookAndFeel());
        // Light only when the look-and-feel is a VexLookAndFeel whose theme is not dark. Any other
        // look-and-feel gets the dark colours.
        const auto light = vex != nullptr && vex->getThemeId() != VEX::ThemeId::dark;
        button.setColour (juce::TextButton::buttonColourId, juce::Colour (light ? 0xffdadada : 0xff343434));
        const auto text = light ? juce::Colour (0xff4d4d4c) : juce::Colours::white;
        button.setColour (juce::TextButton::textColourOffId, text);
        button.setColour (juce::TextButton::textColourOnId, text);
    }

    void paint (juce::Graphics& g) override { g.fillAll (findColour (VEX::panelBackgroundColourId)); }
    // The button keeps a fixed 60 by 72 size, centred in whatever bounds the cell gets.
    void resized() override { button.setBounds (getLocalBounds().withSizeKeepingCentre (60, 72)); }

private:
    RoomOutputButton button;
};

/** A room view bound to a device that lives as long as it does. */
class RoomSample : public juce::Component
{
public:
    RoomSample (DeviceTreeBuilder::Model model, const std::function<void (TestDevice&, RoomPanel&)>& prepare)
        : device (model)
        , room (uiState, true, -1, -1)
    {
        addAndMakeVisible (room);
        // Gives the room a size before setModel and prepare run. resized later matches it to the
        // grid cell.
        room.setBounds (0, 0, 480, 600);
        room.setModel (device.getSection (IDs::Outputs), device.getService());
        prepare (device, room);
    }

    void resized() override { room.setBounds (getLocalBounds()); }

private:
    // Declared before uiState and room, so the device is built before the room binds to it and
    // destroyed after the room.
    TestDevice device;
    juce::ValueTree uiState{Window::IDs::MainWindow};
    RoomPanel room;
};

// Sets the named parameter of the output channel with this index to true. It can only switch a
// flag on, never off.
void setParam (TestDevice& device, int index, const juce::String& name)
{
    TestDevice::findParam (TestDevice::findIndexed (device.getSection (IDs::Outputs), IDs::Channel, index), name)
        .setProperty (IDs::value, true, nullptr);
}

class RoomViewPage : public juce::Component
{
public:
    RoomViewPage()
    {
        const char* names[] = {"normal", "soloed", "muted", "selected", "selected muted", "selected soloed"};

        // Two setup flags, two dimming flags and six states make 24 samples. In the six-column
        // grid that is four rows, each row one combination of setup and dimming.
        for (const auto setup : {false, true})
            for (const auto mutedBySolo : {false, true})
                for (int state = 0; state < 6; ++state)
                    states.add (std::make_unique<OutputButtonSample> ((RoomOutputButton::ButtonState) state, setup,
                                                                      mutedBySolo),
                                juce::String (state) + " " + names[state] + (setup ? ", setup" : "") +
                                    (mutedBySolo ? ", solo-dimmed" : ""));

        states.fitToContent();

        // Channels 2, 9 and 5 are the R, LW and LS outputs named in the caption.
        rooms.add (std::make_unique<RoomSample> (DeviceTreeBuilder::Model::flagship,
                                                 [] (TestDevice& device, RoomPanel&)
                                                 {
                                                     setParam (device, 2, "Mute");
                                                     setParam (device, 9, "Mute");
                                                     setParam (device, 5, "Solo");
                                                 }),
                   "16 outputs: R and LW muted, LS soloed");
        rooms.add (std::make_unique<RoomSample> (DeviceTreeBuilder::Model::flagship,
                                                 [] (TestDevice&, RoomPanel& room)
                                                 {
                                                     // Setup mode is switched on before the click, so
                                                     // clicking output button 6 (LRS) selects it in setup
                                                     // mode.
                                                     room.setupPanelVisiblityChange (true);
                                                     room.getOutputButtons()[6]->onClick();
                                                 }),
                   "setup mode, LRS selected");
        rooms.add (std::make_unique<RoomSample> (DeviceTreeBuilder::Model::compact, [] (TestDevice&, RoomPanel&) {}),
                   "3 outputs");
        rooms.fitToContent();

        addAndMakeVisible (states);
        addAndMakeVisible (rooms);
        // The page is as wide as the wider grid and as tall as both together, because resized
        // stacks the rooms under the states.
        setSize (juce::jmax (states.getWidth(), rooms.getWidth()), states.getHeight() + rooms.getHeight());
    }

    void resized() override
    {
        states.setTopLeftPosition (0, 0);
        rooms.setTopLeftPosition (0, states.getBottom());
    }

private:
    // Six columns of 150 by 110 cells for the buttons; the rooms get three columns at the room
    // size set in RoomSample.
    GalleryGrid states{6, 150, 110};
    GalleryGrid rooms{3, 480, 600};
};

const GalleryPageRegistration roomView ("room-view", [] { return std::make_unique<RoomViewPage>(); });
} // namespace
} // namespace corvane::gallery
