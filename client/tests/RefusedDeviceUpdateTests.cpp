// Device updates that do not reach every window, while the windows show the flagship: a tree the
// window manager refuses (no versions, old firmware) and trees without `State` or `Outputs`. The
// EQ window, the setup page's EQ editor and the speaker-group rows stay on what they show or let
// go of it, and the user's next knob turn, band drag, UNDO or paste never reaches an undo history
// or a clipboard that the update replaced.

#include "FlagshipDevice.h"
#include "testing/gui/ApplicationFixture.h"

#include "app/VexUndoManager.h"
#include "eqeditor/EqWindow.h"
#include "main/MainComponent.h"
#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"
#include "panels/GroupsPanel.h"
#include "testing/gui/FixedDisplays.h"
#include "windows/MainWindow.h"

#include <gtest/gtest.h>

namespace
{
namespace IDs = shared::IDs;
using corvane::test::ApplicationFixture;
using corvane::test::DeviceTreeOptions;
using shared::ValueTreeHelpers::findParam;
using shared::ValueTreeHelpers::getChildWithIndex;

/** What a panel does with an update: stays on the flagship, lets go of it, or binds the new tree. */
enum class Panel
{
    staysOnTheFlagship,
    letsGo,
    takesTheNewTree
};

struct Refusal
{
    const char* name;
    std::function<juce::ValueTree()> tree;
    Panel eqWindow, setupPage;
    bool rowsStay;
};

juce::ValueTree flagship (const DeviceTreeOptions& options = {})
{
    return corvane::test::makeFlagshipDevice (options);
}

/** An EQ editor with a band selected, and that band's gain in the flagship's tree. */
juce::ValueTree selectBand (EqPanel& panel, const juce::ValueTree& device)
{
    panel.getCurve().selectNextFilterBand();
    const auto roomCorrection = device.getChildWithName (IDs::State).getChildWithName (IDs::RoomCorrection);
    const auto channel = getChildWithIndex (roomCorrection, panel.getChooser().getSelectedId(), IDs::Channel);
    return findParam (getChildWithIndex (channel, panel.getBandIndex(), IDs::Band), IDs::gain);
}

/** Turns the gain knob to the other end of its range, drags the selected band's thumb, then
    presses UNDO; checks what that did to the flagship's band. */
void editAndUndo (EqPanel& panel, juce::ValueTree gain, Panel expected)
{
    ASSERT_TRUE (gain.isValid());
    const auto before = gain[IDs::value];
    auto& knob = panel.getGainKnob();
    EXPECT_EQ (knob.isBound(), expected != Panel::letsGo);

    knob.setValue (knob.getValue() >= knob.getMaximum() ? knob.getMinimum() : knob.getMaximum(),
                   juce::sendNotificationSync);

    if (auto* band = panel.getCurve().getSelectedFilterBand())
    {
        band->getThumb().mouseDownCallback (&band->getThumb());
        band->setGain ((float) knob.getValue());
    }

    if (expected == Panel::staysOnTheFlagship)
    {
        EXPECT_NE (gain[IDs::value], before) << "the knob edits the flagship it shows";
    }

    panel.getUndoButton().clickCallback ({});
    EXPECT_EQ (gain[IDs::value], before);
}

TEST (ClientApplication, AnUpdateThatPassesAWindowByLeavesItsControlsOnLiveHistories)
{
    const Refusal refusals[] = {
        {"no versions",
         []
         {
             auto device = flagship();
             device.removeProperty (IDs::version, nullptr);
             return device;
         },
         Panel::staysOnTheFlagship, Panel::staysOnTheFlagship, true},
        {"no State", [] { return flagship (DeviceTreeOptions().without (IDs::State)); }, Panel::letsGo, Panel::letsGo,
         false},
        {"no Outputs", [] { return flagship (DeviceTreeOptions().without (IDs::Outputs)); }, Panel::takesTheNewTree,
         Panel::takesTheNewTree, false},
        // Last: the client quits, and the message loop delivers nothing more in this test.
        {"old firmware",
         []
         {
             DeviceTreeOptions options;
             options.version = "1.2";
             options.minVersion = "1.2.0";
             return flagship (options);
         },
         Panel::staysOnTheFlagship, Panel::staysOnTheFlagship, true},
    };

    corvane::test::FixedDisplays layout{corvane::test::FixedDisplays::makeDisplay ({0, 0, 1920, 1080}, 1.0, true)};

    for (const auto& refusal : refusals)
    {
        SCOPED_TRACE (refusal.name);
        ApplicationFixture fixture;
        fixture.initialise();
        auto& app = fixture.getApplication();
        auto* manager = app.getWindowManager();
        ASSERT_NE (manager, nullptr);

        // The windows on the flagship, with a trim of the setup page's output in the clipboard.
        const auto shown = flagship();
        app.deviceUpdate (shown);
        manager->showWindow (Window::IDs::EqWindow);
        auto* eqWindow = dynamic_cast<EqWindow*> (manager->getWindowWithID (Window::IDs::EqWindow));
        auto* mainWindow = dynamic_cast<MainWindow*> (manager->getWindowWithID (Window::IDs::MainWindow));
        ASSERT_TRUE (eqWindow != nullptr && mainWindow != nullptr);
        auto& window = *eqWindow->getEqPanel();
        auto& setupPage = mainWindow->getMainComponent().getSetupPanel().getSpeakerSetup().getEqPanel();
        auto& groups = mainWindow->getMainComponent().getContentPanel().getGroupsPanel();
        ASSERT_FALSE (groups.getRows().empty());
        const auto windowGain = selectBand (window, shown);
        const auto setupGain = selectBand (setupPage, shown);

        const auto outputs = shown.getChildWithName (IDs::State).getChildWithName (IDs::Outputs);
        const auto source = getChildWithIndex (outputs, setupPage.getChooser().getSelectedId(), IDs::Channel);
        ASSERT_TRUE (source.isValid());
        findParam (source, IDs::trim).setProperty (IDs::value, -3.0, nullptr);
        setupPage.getCopyButton().clickCallback ({});

        app.deviceUpdate (refusal.tree());

        editAndUndo (window, windowGain, refusal.eqWindow);
        editAndUndo (setupPage, setupGain, refusal.setupPage);

        EXPECT_EQ (groups.getRows().empty(), !refusal.rowsStay);

        for (auto& row : groups.getRows())
        {
            groups.applyCopiedState (row.get(), SpeakerSetup::ALL);
            const auto member = getChildWithIndex (outputs, row->getMembers().front(), IDs::Channel);
            EXPECT_DOUBLE_EQ ((double) findParam (member, IDs::trim)[IDs::value], -3.0);
        }
    }

    EXPECT_TRUE (ApplicationFixture::hasQuit());
}
} // namespace
