// The setup panel and the speaker groups in the client's real application, on a mirror of the
// test host's simulated flagship, with a user's input played into the main window: SETUP opens the
// setup layout; a click on output 7 in the room view shows it on the speaker page; a TRIM drag
// reaches output 7's trim at the device; coefficient mode switched on from outside locks the
// strip; the EQ-window button opens the EQ window; the profile page follows a profile change made
// elsewhere; a group's M mutes every member at the device; COPY in the setup EQ editor and "TRIM"
// from a group row's menu reach every member. The main window is kept as a picture per theme. On
// the compact device the profile page shows the current profile's name and its "SPEAKER PROFILE
// TRIM" knob reaches the device.

#include "ApplicationScenario.h"

#include "app/VexUndoManager.h"
#include "lookandfeel/VexPalette.h"
#include "model/IDs.h"
#include "panels/GroupsPanel.h"
#include "panels/SetupPanel.h"
#include "room/RoomPanel.h"
#include "testing/gui/TestDevice.h"
#include "windows/WindowIDs.h"

namespace corvane::test
{
namespace
{
namespace IDs = shared::IDs;

class SetupPanelEndToEnd : public ApplicationAndClientBScenario
{
protected:
    bool showsDevice() override { return !groups().getRows().empty(); }

    SetupPanel& setup() { return content().getSetupPanel(); }
    SpeakerSetup& speaker() { return setup().getSpeakerSetup(); }
    GroupsPanel& groups() { return content().getGroupsPanel(); }
    RoomPanel& room() { return content().getRoomPanel(); }

    static juce::ValueTree param (const juce::ValueTree& state, const juce::Identifier& section, int index,
                                  const juce::String& name)
    {
        return ServiceClient::findParam (
            TestDevice::findIndexed (state.getChildWithName (section), IDs::Channel, index), name);
    }

    juce::Component* outputButton (int output)
    {
        for (auto& button : room().getOutputButtons())
            if (button->getOutputId() == output)
                return button.get();

        return nullptr;
    }
};

TEST_F (SetupPanelEndToEnd, SpeakerPageGroupsAndProfileReachTheDevice)
{
    ASSERT_TRUE (window->isShowing());

    input->click (room().setupButton);
    ASSERT_TRUE (
        pumpUntil ([&] { return content().getLayout().isSetupShown() && setup().isShowing(); }, generousWaitMs));

    ASSERT_TRUE (pumpUntil ([&] { return !content().isAnimating(); }, generousWaitMs)); // the setup panel slid in
    auto* seven = outputButton (7);
    ASSERT_NE (seven, nullptr);
    input->click (*seven);
    ASSERT_TRUE (pumpUntil ([&] { return speaker().getSelectedOutput() == 7; }, generousWaitMs));
    // The speaker tab shows a shade of the output's group colour.
    EXPECT_NEAR (setup().getSpeakerTab().findColour (juce::TextButton::buttonOnColourId).getHue(),
                 VEX::getSpeakerGroupColour (speaker().getSelectedGroup()).getHue(), 0.03f);
    EXPECT_EQ (speaker().getEqPanel().getUndoManager(), VexUndoManager::getOutputUndoManager (7));

    // TRIM: a drag upwards reaches output 7's trim at the device.
    auto& trim = speaker().getTrimKnob();
    const auto trimAtB = [&] { return (double) param (stateAtB(), IDs::Outputs, 7, IDs::trim)[IDs::value]; };
    const auto before = trimAtB();
    const auto centre = InputDriver::centreOf (trim);
    ASSERT_TRUE (trim.isShowing() && trim.isEnabled() && trim.isBound());
    input->drag (trim, centre, centre.translated (0.0f, -80.0f));
    ASSERT_TRUE (pumpUntil ([&] { return trimAtB() != before; }, generousWaitMs));
    // The drag's values are sent a batch at a time: the first change seen may be one on the way.
    ASSERT_TRUE (pumpUntil ([&] { return std::abs (trimAtB() - trim.getValue()) < 0.01; }, generousWaitMs))
        << "knob at " << trim.getValue() << ", device at " << trimAtB();
    const auto trimmed = trimAtB();

    // Coefficient mode from outside locks the strip.
    param (stateAtB(), IDs::RoomCorrection, 7, IDs::coefficientMode).setProperty (IDs::value, 1, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return speaker().getLockButton().isVisible(); }, generousWaitMs));
    EXPECT_EQ (speaker().getLockButton().getButtonText(), "LOCKED");
    EXPECT_FALSE (trim.isEnabled());
    param (stateAtB(), IDs::RoomCorrection, 7, IDs::coefficientMode).setProperty (IDs::value, 0, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return !speaker().getLockButton().isVisible(); }, generousWaitMs));

    // The EQ-window button opens the EQ window.
    input->click (speaker().getEqWindowButton());
    EXPECT_TRUE (
        pumpUntil ([&] { return manager().getWindowWithID (Window::IDs::EqWindow) != nullptr; }, generousWaitMs));
    ASSERT_TRUE (bringToFront (*window));

    // A group's M mutes every member at the device.
    auto& fronts = *groups().getRows()[2];
    ASSERT_EQ (fronts.getLabel().getText(), "FRONTS");
    input->click (fronts.getMuteButton());
    EXPECT_TRUE (pumpUntil (
        [&]
        {
            for (const int member : fronts.getMembers())
                if (!(bool) param (stateAtB(), IDs::Outputs, member, IDs::mute)[IDs::value])
                    return false;
            return true;
        },
        generousWaitMs));

    // COPY on output 7, then "TRIM" from the FRONTS row's menu.
    input->click (speaker().getEqPanel().getCopyButton());
    std::function<void (int)> answer;
    groups().showMenu = [&] (const juce::PopupMenu&, std::function<void (int)> callback) { answer = callback; };
    auto& row = *groups().getRows()[2];
    input->rightClick (row.getLabel());
    ASSERT_TRUE (answer != nullptr);
    answer (SpeakerSetup::TRIM);
    EXPECT_TRUE (pumpUntil (
        [&]
        {
            for (const int member : row.getMembers())
                if ((double) param (stateAtB(), IDs::Outputs, member, IDs::trim)[IDs::value] != trimmed)
                    return false;
            return true;
        },
        generousWaitMs));

    // The profile page follows a profile change made elsewhere.
    input->click (setup().getProfileTab());
    auto profiles = stateAtB().getChildWithName (IDs::Profiles);
    auto current = ServiceClient::findParam (profiles, IDs::currentProfileKey);
    const int next = (int) current[IDs::value] == 0 ? 1 : 0;
    current.setProperty (IDs::value, next, nullptr);
    const auto appProfiles = applicationState().getChildWithName (IDs::Profiles);
    EXPECT_TRUE (pumpUntil (
        [&]
        {
            const auto name =
                ServiceClient::findParam (TestDevice::findIndexed (appProfiles, IDs::Profile, next), IDs::ProfileName);
            return (int) ServiceClient::findParam (appProfiles, IDs::currentProfileKey)[IDs::value] == next &&
                   setup().getProfileSetup().getNameLabel().getValue() == name[IDs::value].toString();
        },
        generousWaitMs));
    input->click (setup().getSpeakerTab());

    keepPicturePerTheme (window->getMainComponent(), "main-window-setup-");
}
TEST_F (SetupPanelEndToEnd, TheCompactDevicesProfileTrimReachesTheDevice)
{
    ASSERT_TRUE (window->isShowing());
    auto& profile = setup().getProfileSetup();
    auto& trim = profile.getTrimKnob();
    ASSERT_FALSE (trim.isVisible()); // the flagship's profiles have no trim

    command ("unplug " + location);
    ASSERT_TRUE (plugAndWaitForPublication ("plug compact 13 100 205"));
    location = "205";
    const auto profileTrim = [&]
    { return ServiceClient::findParam (stateAtB().getChildWithName (IDs::Profiles), IDs::trim); };
    ASSERT_TRUE (pumpUntil ([&] { return profileTrim().isValid(); }, generousWaitMs));
    ASSERT_TRUE (pumpUntil ([&] { return trim.isVisible() && trim.isBound(); }, generousWaitMs))
        << fixture->logLines().joinIntoString ("\n");

    input->click (room().setupButton);
    ASSERT_TRUE (
        pumpUntil ([&] { return content().getLayout().isSetupShown() && setup().isShowing(); }, generousWaitMs));
    ASSERT_TRUE (pumpUntil ([&] { return !content().isAnimating(); }, generousWaitMs)); // the setup panel slid in
    input->click (setup().getProfileTab());
    ASSERT_TRUE (pumpUntil ([&] { return trim.isShowing(); }, generousWaitMs));

    // The name of the device's current profile.
    const auto profiles = stateAtB().getChildWithName (IDs::Profiles);
    const int current = (int) ServiceClient::findParam (profiles, IDs::currentProfileKey)[IDs::value];
    const auto name =
        ServiceClient::findParam (TestDevice::findIndexed (profiles, IDs::Profile, current), IDs::ProfileName);
    ASSERT_TRUE (name.isValid());
    EXPECT_TRUE (
        pumpUntil ([&] { return profile.getNameLabel().getValue() == name[IDs::value].toString(); }, generousWaitMs));

    // A drag upwards on SPEAKER PROFILE TRIM reaches the device's profile trim.
    const auto before = (double) profileTrim()[IDs::value];
    const auto centre = InputDriver::centreOf (trim);
    ASSERT_TRUE (trim.isEnabled());
    input->drag (trim, centre, centre.translated (0.0f, -80.0f));
    EXPECT_TRUE (pumpUntil ([&] { return (double) profileTrim()[IDs::value] != before; }, generousWaitMs))
        << "knob at " << trim.getValue() << ", device at " << (double) profileTrim()[IDs::value];
    EXPECT_TRUE (pumpUntil ([&] { return std::abs ((double) profileTrim()[IDs::value] - trim.getValue()) < 0.01; },
                            generousWaitMs))
        << "knob at " << trim.getValue() << ", device at " << (double) profileTrim()[IDs::value];

    TestArtefacts::writePng (OffscreenRenderer::render (window->getMainComponent()),
                             "main-window-setup-compact-profile");
}
} // namespace
} // namespace corvane::test
