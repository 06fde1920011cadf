// The RENDERER page of the client's real application on the test host's simulated flagship, with
// renderers that the host serves beside its service on loopback addresses of their own, announced
// as computers of their own, and a user's input played into the main window. An EQ edit is made
// first; SYSTEM > RENDERER; a TYPE is picked; a renderer appears and the TARGET list shows it by
// name; picking it connects the service to it; a second renderer appears while the page is open
// and is listed; MANUAL ADDRESS brings the CUSTOM ADDRESS field, and the address typed there is
// where the service connects; the renderer's monitoring format shows on the meter bridge and the
// page says CONNECTED; the EQ edit is still undone. The window is kept as a picture per theme at
// the main steps.

#include "ApplicationScenario.h"

#include "app/VexUndoManager.h"
#include "eqeditor/EqPanel.h"
#include "model/IDs.h"
#include "panels/GroupsPanel.h"
#include "panels/SetupPanel.h"
#include "room/RoomPanel.h"
#include "settings/RendererTabComponent.h"
#include "testing/gui/MenuAutomation.h"
#include "testing/gui/TestDevice.h"

namespace corvane::test
{
namespace
{
namespace IDs = shared::IDs;

/** The output whose EQ is edited. */
constexpr int editedOutput = 7;

/** A menu's texts as one line, readable in a failure message. */
std::string line (const juce::StringArray& texts)
{
    return texts.joinIntoString (" | ").toStdString();
}

class RendererPageEndToEnd : public ApplicationAndClientBScenario
{
protected:
    void TearDown() override
    {
        MenuAutomation::dismiss();
        ApplicationAndClientBScenario::TearDown();
    }

    bool showsDevice() override { return !content().getGroupsPanel().getRows().empty(); }

    SetupPanel& setup() { return content().getSetupPanel(); }
    EqPanel& eq() { return setup().getSpeakerSetup().getEqPanel(); }

    RendererTabComponent* page() const
    {
        auto* system = window->getMainComponent().getSystemPanel();
        return system != nullptr ? system->getRendererTab() : nullptr;
    }

    juce::String currentSystemTab() const
    {
        auto* system = window->getMainComponent().getSystemPanel();
        return system != nullptr ? system->getCurrentTabName() : juce::String();
    }

    /** The page's TARGET box while it has one and it is enabled. */
    juce::ComboBox* targetBox() const
    {
        auto* renderer = page();
        return renderer != nullptr && renderer->targetCombo != nullptr && renderer->targetCombo->isEnabled()
                   ? renderer->targetCombo.get()
                   : nullptr;
    }

    juce::Component* outputButton (int output)
    {
        for (auto& button : content().getRoomPanel().getOutputButtons())
            if (button->getOutputId() == output)
                return button.get();

        return nullptr;
    }

    /** Opens a box's menu with a click, as the user does; the texts it shows (empty when no menu
        opened). The menu stays open. */
    juce::StringArray openMenu (juce::ComboBox& box)
    {
        input->click (box);

        if (!pumpUntil ([] { return MenuAutomation::getOpenMenu() != nullptr; }, generousWaitMs))
            return {};

        return MenuAutomation::getItemTexts();
    }

    /** Closes the open menu without a choice and pumps until it is gone and its box has heard. */
    static bool closeMenu()
    {
        MenuAutomation::dismiss();
        return pumpUntil ([] { return MenuAutomation::getOpenMenu() == nullptr; }, generousWaitMs) && pumpPosted();
    }

    /** Opens the box's menu and picks the entry; false when the menu or the entry is missing. */
    bool pick (juce::ComboBox& box, const juce::String& text)
    {
        const auto shown = openMenu (box);

        if (shown.contains (text) && MenuAutomation::chooseItem (text))
            return pumpUntil ([] { return MenuAutomation::getOpenMenu() == nullptr; }, generousWaitMs) && pumpPosted();

        closeMenu();
        return false;
    }

    /** The TARGET box's entries ("(no enabled TARGET box)" without one). */
    juce::StringArray targetItems() const
    {
        auto* box = targetBox();

        if (box == nullptr)
            return {"(no enabled TARGET box)"};

        juce::StringArray items;

        for (int i = 0; i < box->getNumItems(); ++i)
            items.add (box->getItemText (i));

        return items;
    }

    /** Pumps until the TARGET box lists every entry given, then opens its menu and answers what the
        user sees there (the menu closed again); when the box never listed them, what it lists. */
    juce::StringArray targetsOnceListed (const juce::StringArray& expected)
    {
        const auto listed = [&]
        {
            const auto items = targetItems();

            for (const auto& entry : expected)
                if (!items.contains (entry))
                    return false;

            return true;
        };

        if (!pumpUntil (listed, generousWaitMs))
        {
            juce::StringArray failure ("never listed; the box lists:");
            failure.addArray (targetItems());
            return failure;
        }

        const auto shown = openMenu (*targetBox());
        closeMenu();
        return shown;
    }

    /** The host's description of its renderer with that name (void when it runs none). */
    juce::var hostRenderer (const juce::String& name) { return command ("renderers").entryNamed (name); }

    /** The target choice at the application, at client B (which the service keeps current) and
        at the renderers, for a failure message. */
    juce::String targetStory()
    {
        const auto trgt = [] (const juce::ValueTree& state)
        {
            const auto renderers = state.getChildWithName (IDs::Renderers);
            return ServiceClient::findParam (renderers, IDs::target)[IDs::value].toString();
        };

        return "Trgt at the application " + trgt (applicationState()) + ", at B " + trgt (stateAtB()) + "; renderers " +
               juce::JSON::toString (command ("renderers").json(), true);
    }

    /** Pumps until the service holds an open subscription at that renderer alone. */
    bool serviceConnectedTo (const juce::String& name, const juce::StringArray& others)
    {
        return pumpUntil (
            [&]
            {
                for (const auto& other : others)
                    if ((bool) hostRenderer (other)["subscribed"])
                        return false;

                return (bool) hostRenderer (name)["subscribed"];
            },
            generousWaitMs);
    }

    /** Pumps until the meter bridge shows that format and the page says CONNECTED. */
    bool showsConnectedFormat (const juce::String& format)
    {
        return pumpUntil (
            [&]
            {
                auto* label = content().getMeterBridge().getFormatLabel();
                return label != nullptr && label->isVisible() && label->getText() == format && page() != nullptr &&
                       page()->connectionState.getText() == "CONNECTED";
            },
            generousWaitMs);
    }

    /** The gain of the edited output's band at the device, as its last band block carried it. */
    double deviceGain (int band)
    {
        const auto list = command ("journal " + location +
                                   " request=3 get=0 unit=61 value=" + juce::String (editedOutput << 8 | band))
                              .json();

        if (!list.isArray() || list.getArray()->isEmpty())
            return -1000.0;

        juce::MemoryBlock bytes;
        bytes.loadFromHexString (list.getArray()->getLast()["data"].toString());
        const auto* data = static_cast<const juce::uint8*> (bytes.getData());
        return bytes.getSize() >= 6 ? (juce::int16) (data[4] | data[5] << 8) / 256.0 : -1000.0;
    }

    bool pagesStill() const { return !window->getMainComponent().isAnimating(); }

    void keepPictures (const juce::String& step)
    {
        ASSERT_TRUE (pumpUntil ([&] { return pagesStill(); }, generousWaitMs));
        keepPicturePerTheme (*window, "renderer-page-" + step + "-");
    }

    /** Keeps a picture of the open TARGET menu per theme, the dark theme left in force. A menu
        closes when the program loses the focus (to another program's window on the display): one
        that closed while its picture was taken is opened again. */
    void keepTargetMenuPictures (const juce::String& step)
    {
        for (const auto theme : {VEX::ThemeId::dark, VEX::ThemeId::light})
        {
            setTheme (theme);
            juce::Image picture;
            const auto deadline = juce::Time::getMillisecondCounterHiRes() + generousWaitMs;

            while (!picture.isValid() && juce::Time::getMillisecondCounterHiRes() < deadline)
            {
                ASSERT_NE (targetBox(), nullptr);
                ASSERT_FALSE (openMenu (*targetBox()).isEmpty());
                picture = StablePicture::render (*MenuAutomation::getOpenMenu());
            }

            ASSERT_TRUE (picture.isValid());
            TestArtefacts::writePng (picture, "renderer-page-" + step + "-menu-" + themeName (theme));
            ASSERT_TRUE (closeMenu());
        }

        setTheme (VEX::ThemeId::dark);
    }
};

TEST_F (RendererPageEndToEnd, TargetsFollowTheRenderersFoundAndTheManualAddressConnectsWhileUndoSurvives)
{
    // B puts output 7's bands into the device's usual shape: user band 0 a peak at 1 kHz, the other
    // user slots unused, a low shelf on 16 and a high shelf on 18.
    const auto band = [&] (const juce::ValueTree& state, int index)
    {
        const auto channel =
            TestDevice::findIndexed (state.getChildWithName (IDs::RoomCorrection), IDs::Channel, editedOutput);
        return TestDevice::findIndexed (channel, IDs::Band, index);
    };
    const auto setBand = [&] (int index, int filterType, int frequency)
    {
        for (const auto& [name, value] : {std::pair<juce::String, juce::var>{IDs::filterType, filterType},
                                          {IDs::freq, frequency},
                                          {IDs::gain, 0.0},
                                          {IDs::quality, 1.0}})
            ServiceClient::findParam (band (stateAtB(), index), name).setProperty (IDs::value, value, nullptr);
    };

    for (int index = 1; index < 20; ++index)
        setBand (index, 11, 1000);

    setBand (16, 4, 100);
    setBand (18, 6, 8000);
    setBand (0, 8, 1000);
    ASSERT_TRUE (pumpUntil (
        [&] { return (int) ServiceClient::findParam (band (applicationState(), 0), IDs::filterType)[IDs::value] == 8; },
        generousWaitMs));

    // The EQ edit: SETUP, output 7, a GAIN drag upwards on the band shown.
    input->click (content().getRoomPanel().setupButton);
    ASSERT_TRUE (pumpUntil ([&] { return setup().isShowing() && !content().isAnimating(); }, generousWaitMs));
    auto* seven = outputButton (editedOutput);
    ASSERT_NE (seven, nullptr);
    input->click (*seven);
    ASSERT_TRUE (pumpUntil (
        [&] { return setup().getSpeakerSetup().getSelectedOutput() == editedOutput && eq().getGainKnob().isShowing(); },
        generousWaitMs));
    ASSERT_EQ (eq().getUndoManager(), VexUndoManager::getOutputUndoManager (editedOutput));
    const auto shownBand = eq().getBandIndex();
    auto& gain = eq().getGainKnob();
    const auto centre = InputDriver::centreOf (gain);
    input->drag (gain, centre, centre.translated (0.0f, -30.0f));
    const auto edited = (double) ServiceClient::findParam (band (applicationState(), shownBand), IDs::gain)[IDs::value];
    ASSERT_GT (edited, 0.0);
    ASSERT_TRUE (pumpUntil ([&] { return std::abs (deviceGain (shownBand) - edited) < 0.02; }, generousWaitMs));

    // SYSTEM > RENDERER.
    input->click (window->getMainComponent().getControlBar().getSystemButton());
    ASSERT_TRUE (pumpUntil ([&] { return page() != nullptr && pagesStill(); }, generousWaitMs));
    auto& tabs = window->getMainComponent().getSystemPanel()->getTabbedButtonBar();
    const auto rendererTab = tabs.getTabNames().indexOf ("RENDERER");
    ASSERT_GE (rendererTab, 0) << tabs.getTabNames().joinIntoString (", ");
    input->click (*tabs.getTabButton (rendererTab));
    ASSERT_TRUE (pumpUntil ([&] { return page()->isShowing(); }, generousWaitMs));

    // A TYPE is picked: the Dolby renderer, after NONE when it is the one in force. Its TARGET list
    // is there to choose from.
    ASSERT_EQ (line (openMenu (page()->typeCombo)), "DOLBY ATMOS RENDERER | NONE");
    ASSERT_TRUE (closeMenu());

    if (page()->typeCombo.getText() == "DOLBY ATMOS RENDERER")
    {
        ASSERT_TRUE (pick (page()->typeCombo, "NONE"));
        ASSERT_TRUE (pumpUntil ([&] { return targetBox() == nullptr; }, generousWaitMs));
        ASSERT_EQ (currentSystemTab(), "RENDERER");
    }

    ASSERT_TRUE (pick (page()->typeCombo, "DOLBY ATMOS RENDERER"));
    EXPECT_EQ (line (targetsOnceListed ({"NONE", "MANUAL ADDRESS"})), "NONE | MANUAL ADDRESS");
    ASSERT_EQ (currentSystemTab(), "RENDERER");

    // A renderer comes up: the TARGET list shows it by its name; picking it connects to it.
    ASSERT_TRUE (command ("renderer-start studio-a 127.0.0.2").ok);
    ASSERT_EQ (line (targetsOnceListed ({"studio-a.local"})), "NONE | studio-a.local | MANUAL ADDRESS")
        << juce::JSON::toString (hostRenderer ("studio-a"), true);
    keepPictures ("listed");
    keepTargetMenuPictures ("listed");
    ASSERT_TRUE (pick (*targetBox(), "studio-a.local"));
    EXPECT_TRUE (serviceConnectedTo ("studio-a", {})) << targetStory();
    EXPECT_TRUE (showsConnectedFormat ("7.1.4"));

    // A second renderer comes up while the page is open: it is listed.
    ASSERT_TRUE (
        command ("renderer-start studio-b 127.0.0.3 {\"layouts\": [\"[1] 5.1.4\", \"[2] 9.1.6\"], \"active\": 1}").ok);
    EXPECT_EQ (line (targetsOnceListed ({"studio-a.local", "studio-b.local"})),
               "NONE | studio-a.local | studio-b.local | MANUAL ADDRESS");
    ASSERT_NE (targetBox(), nullptr) << targetStory();
    // The renderer connected to stays the chosen target while another one comes up.
    EXPECT_TRUE (pumpUntil ([&] { return targetBox() != nullptr && targetBox()->getText() == "studio-a.local"; },
                            generousWaitMs))
        << (targetBox() != nullptr ? targetBox()->getText() : juce::String ("no TARGET")) << "\n"
        << targetStory();
    EXPECT_TRUE (serviceConnectedTo ("studio-a", {"studio-b"})) << targetStory();
    EXPECT_EQ (currentSystemTab(), "RENDERER");
    keepPictures ("second-renderer");
    keepTargetMenuPictures ("second-renderer");

    // MANUAL ADDRESS: the CUSTOM ADDRESS field appears; the service connects to the address typed.
    ASSERT_TRUE (pick (*targetBox(), "MANUAL ADDRESS"));
    ASSERT_TRUE (
        pumpUntil ([&] { return page()->customAddressEditor != nullptr && page()->customAddressEditor->isShowing(); },
                   generousWaitMs));
    // Leaving studio-a drops its formats in a step of its own, after the address param came: the
    // address is typed once the application holds that step too, or its path would name a child
    // that the service no longer holds there.
    ASSERT_TRUE (passMarkerThroughService());
    input->click (*page()->customAddressEditor);
    input->type ("127.0.0.3");
    EXPECT_TRUE (serviceConnectedTo ("studio-b", {"studio-a"})) << targetStory();
    EXPECT_TRUE (showsConnectedFormat ("9.1.6"));
    EXPECT_EQ ((int) hostRenderer ("studio-b")["hellos"], 1) << "studio-b was reached by its address alone";
    EXPECT_EQ (currentSystemTab(), "RENDERER");
    keepPictures ("manual-address");

    // Back to the speakers: the format shows on the meter bridge, and the EQ edit made before all
    // of this is undone at the device.
    input->click (window->getMainComponent().getControlBar().getSpeakersButton());
    ASSERT_TRUE (
        pumpUntil ([&] { return !window->getMainComponent().isSystemPanelShown() && pagesStill(); }, generousWaitMs));
    ASSERT_NE (content().getMeterBridge().getFormatLabel(), nullptr);
    EXPECT_TRUE (content().getMeterBridge().getFormatLabel()->isShowing());
    keepPictures ("meter-bridge");
    ASSERT_TRUE (VexUndoManager::getOutputUndoManager (editedOutput)->canUndo());
    ASSERT_TRUE (eq().isShowing());
    input->click (eq().getUndoButton());
    EXPECT_TRUE (pumpUntil ([&] { return deviceGain (shownBand) == 0.0; }, generousWaitMs)) << deviceGain (shownBand);
}
} // namespace
} // namespace corvane::test
