#include "SetupPanelFixture.h"

#include "lookandfeel/ColourContrast.h"
#include "lookandfeel/VexPalette.h"
#include "testing/gui/ScopedTheme.h"

#include <cstring>
#include <memory>
#include <type_traits>

using namespace corvane::test;
namespace IDs = shared::IDs;

namespace
{
juce::var valueOf (juce::ValueTree tree, const juce::String& name)
{
    return TestDevice::findParam (tree, name)[IDs::value];
}

void setValue (juce::ValueTree tree, const juce::String& name, const juce::var& value)
{
    TestDevice::findParam (tree, name).setProperty (IDs::value, value, nullptr);
}

void removeParam (juce::ValueTree tree, const juce::String& name)
{
    auto param = TestDevice::findParam (tree, name);
    param.getParent().removeChild (param, nullptr);
}

std::vector<juce::Component*> stripControls (SpeakerSetup& page)
{
    return {&page.getTrimKnob(), &page.getDelayKnob(), &page.getCrossoverKnob(), &page.getDelaySwitch(),
            &page.getCrossoverSwitch()};
}

/** The speaker tab's "on" fill is a shade of the group's colour (its hue, for a colour that has
    one) that stands out from the tab that is off at 3:1. */
void expectShadeOfGroup (SetupPanel& panel, juce::Colour group)
{
    const auto shown = panel.getSpeakerTab().findColour (juce::TextButton::buttonOnColourId);

    if (group.getSaturation() > 0.2f)
    {
        EXPECT_NEAR (shown.getHue(), group.getHue(), 0.03f) << shown.toString();
    }

    EXPECT_GE (ColourContrast::ratio (shown, panel.findColour (juce::TextButton::buttonColourId)),
               ColourContrast::visible)
        << shown.toString();
}
} // namespace

TEST (SetupPanel, TabsSwitchPagesAndTheSpeakerTabTakesTheGroupColour)
{
    SetupPanelFixture f;
    f.panel->setSize (300, 500);
    EXPECT_EQ (f.panel->getSpeakerTab().getBounds(), juce::Rectangle<int> (0, 0, 122, 65));
    EXPECT_EQ (f.panel->getProfileTab().getBounds(), juce::Rectangle<int> (122, 0, 122, 65));
    EXPECT_EQ (f.speaker().getBounds(), juce::Rectangle<int> (0, 65, 300, 435));
    EXPECT_EQ (f.profile().getBounds(), juce::Rectangle<int> (0, 65, 300, 435));
    f.panel->setSize (150, 40);
    EXPECT_EQ (f.panel->getProfileTab().getBounds(), juce::Rectangle<int> (122, 0, 28, 40));
    EXPECT_EQ (f.speaker().getBounds(), juce::Rectangle<int> (0, 40, 150, 0));

    EXPECT_TRUE (f.panel->getSpeakerTab().getToggleState());
    EXPECT_TRUE (f.speaker().isVisible());
    EXPECT_FALSE (f.profile().isVisible());
    EqPanelFixture::click (f.panel->getProfileTab());
    EXPECT_FALSE (f.panel->getSpeakerTab().getToggleState());
    EXPECT_TRUE (f.panel->getProfileTab().getToggleState());
    EXPECT_FALSE (f.speaker().isVisible());
    EXPECT_TRUE (f.profile().isVisible());
    EqPanelFixture::click (f.panel->getSpeakerTab());
    EXPECT_TRUE (f.speaker().isVisible());
    EXPECT_FALSE (f.profile().isVisible());

    const auto grey = juce::Colours::lightgrey.withAlpha (0.6f);
    const std::pair<juce::var, juce::Colour> cases[] = {
        {juce::var(), juce::Colour (0xff572c7a)},
        {0, juce::Colour (0xff7c63f7)},
        {1, juce::Colour (0xff2d82d7)},
        {2, juce::Colour (0xff572c7a)},
        {3, juce::Colour (0xff00a177)},
        {4, juce::Colour (0xff572c7a)},
        {5, grey},
        {-1, grey},
        {"FRONTS", grey},
    };

    for (const auto& [group, colour] : cases)
    {
        SCOPED_TRACE (group.toString());

        if (group.isVoid())
            f.ui.removeProperty (UI::IDs::OutputGroupSelected, nullptr);
        else
            f.ui.setProperty (UI::IDs::OutputGroupSelected, group, nullptr);

        f.bind();
        // A shade of the group's colour (of its hue) that stands out from the tab that is off.
        expectShadeOfGroup (*f.panel, colour);
    }

    // A change of the group alone recolours the tab.
    f.ui.setProperty (UI::IDs::OutputGroupSelected, 3, nullptr);
    expectShadeOfGroup (*f.panel, juce::Colour (0xff00a177));
}

TEST (SetupPanel, TabTextColoursFollowTheTheme)
{
    for (const auto theme : {VEX::ThemeId::dark, VEX::ThemeId::light})
    {
        SCOPED_TRACE (ScopedTheme::getName (theme));
        ScopedTheme scoped (theme);
        SetupPanelFixture f;
        f.panel->sendLookAndFeelChange();

        // The speaker tab's caption reads at 7:1, which its thin strokes need: white on a shade of
        // the group's colour where one still stands out from the tab that is off, else black on a
        // lighter one (the dark theme's).
        auto& tab = f.panel->getSpeakerTab();
        for (int group = 0; group <= 4; ++group)
        {
            SCOPED_TRACE (group);
            f.ui.setProperty (UI::IDs::OutputGroupSelected, group, nullptr);
            const auto caption = tab.findColour (juce::TextButton::textColourOnId);
            EXPECT_GE (ColourContrast::ratio (caption, tab.findColour (juce::TextButton::buttonOnColourId)), 7.0);

            if (group == 2)
            {
                EXPECT_EQ (caption, theme == VEX::ThemeId::light ? VEX::white : VEX::black) << caption.toString();
            }

            expectShadeOfGroup (*f.panel, VEX::getSpeakerGroupColour (group));
        }

        // The profile tab's caption, when the tab is on, reads on the fill it then shows.
        auto& profileTab = f.panel->getProfileTab();
        EXPECT_GE (ColourContrast::ratio (profileTab.findColour (juce::TextButton::textColourOnId),
                                          profileTab.findColour (juce::TextButton::buttonOnColourId)),
                   ColourContrast::legible);
    }
}

TEST (SetupPanel, KnobCaptionsReadOnThePagesInBothThemes)
{
    for (const auto theme : {VEX::ThemeId::dark, VEX::ThemeId::light})
    {
        SCOPED_TRACE (ScopedTheme::getName (theme));
        ScopedTheme scoped (theme);
        SetupPanelFixture f;
        f.panel->sendLookAndFeelChange();
        const auto textOf = [] (const juce::Label& label) { return label.findColour (juce::Label::textColourId); };

        // The speaker page stands on the window's background, the profile page fills its own.
        const auto window = f.panel->findColour (VEX::windowContentBackgroundColourId);
        for (auto* label :
             {&f.speaker().getTrimLabel(), &f.speaker().getDelayLabel(), &f.speaker().getCrossoverLabel()})
            EXPECT_GE (ColourContrast::ratio (textOf (*label), window), ColourContrast::legible) << label->getText();

        EXPECT_GE (ColourContrast::ratio (textOf (f.profile().getTrimLabel()),
                                          f.panel->findColour (juce::ResizableWindow::backgroundColourId)),
                   ColourContrast::legible);
    }
}

TEST (SetupPanel, AClosedPanelHearsNoMoreOfTheWindowState)
{
    // The panel lives in storage that is wiped once it is gone: a listener it left on the main
    // window's state would then be called on nothing and crash here instead of quietly writing
    // into freed memory.
    SetupPanelFixture f;
    f.panel.reset();
    auto storage = std::make_unique<std::aligned_storage_t<sizeof (SetupPanel), alignof (SetupPanel)>>();
    auto* panel = new (storage.get()) SetupPanel (f.ui, &f.commands);
    panel->setModel (f.device.getState(), f.device.getService(), &f.clipboard);
    f.select (5, 1);
    expectShadeOfGroup (*panel, VEX::getSpeakerGroupColour (1));

    panel->~SetupPanel();
    std::memset ((void*) storage.get(), 0, sizeof (SetupPanel));

    // The window state lives on and keeps changing: another selection, then none.
    f.select (6, 3);
    f.ui.removeAllProperties (nullptr);
    EXPECT_FALSE (f.ui.hasProperty (UI::IDs::OutputSelected));
}

TEST (SetupPanel, HiddenReachesTheEqEditorOnlyOnAChangeAndSetModelBindsBothPages)
{
    SetupPanelFixture f;
    auto& eq = f.speaker().getEqPanel();
    EXPECT_FALSE (eq.isHidden());
    f.panel->setHidden (true);
    EXPECT_TRUE (eq.isHidden());

    // The EQ editor is told directly; the same flag again from the panel does not reach it.
    eq.setHidden (false);
    f.panel->setHidden (true);
    EXPECT_FALSE (eq.isHidden());
    f.panel->setHidden (false);
    EXPECT_FALSE (eq.isHidden());
    eq.setHidden (true);
    f.panel->setHidden (true);
    f.panel->setHidden (false);
    EXPECT_FALSE (eq.isHidden());

    const auto current = TestDevice::findIndexed (f.device.getSection (IDs::Profiles), IDs::Profile, 0);
    setValue (current, IDs::ProfileName, "HOME");
    f.select (7, 1);
    f.bind();
    EXPECT_TRUE (f.speaker().getTrimKnob().isBound());
    EXPECT_NE (eq.getOutputModel(), nullptr);
    EXPECT_EQ (f.profile().getNameLabel().getText(), "HOME");
}

TEST (SpeakerSetup, StripLayoutFollowsWidthAndCrossover)
{
    struct Case
    {
        int width;
        bool crossover;
        int knob, gap, delayX;
    };

    // Page height 400: the strip is 120 high, its row 108 from y 286, which limits knobs to 98.
    const Case cases[] = {
        {600, true, 98, 20, 251},  // narrow: 20-pixel gap, knob 112 * 600 / 652 = 103, then 98
        {600, false, 98, 20, 321}, // shifted by half the unlimited knob (51) plus 19
        {800, true, 98, 28, 351},  // (800 - 492) / 11
        {1400, true, 98, 80, 651}, // the widest gap
        {1400, false, 98, 80, 726},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + (c.crossover ? " with X" : " without X"));
        SetupPanelFixture f;

        if (!c.crossover)
            for (int i = 1; i <= 16; ++i)
                removeParam (f.roomCorrection (i), IDs::crossover);

        f.select (1);
        f.bind();
        auto& page = f.speaker();
        page.setSize (c.width, 400);

        EXPECT_EQ (page.getEqPanel().getBounds(), juce::Rectangle<int> (0, 0, c.width, 280));
        EXPECT_EQ (page.getDelayKnob().getBounds(), juce::Rectangle<int> (c.delayX, 296, c.knob, c.knob));
        EXPECT_EQ (page.getTrimKnob().getX(), c.delayX - c.knob - c.gap);
        EXPECT_EQ (page.getCrossoverKnob().isVisible(), c.crossover);
        EXPECT_EQ (page.getCrossoverSwitch().isVisible(), c.crossover);
        EXPECT_EQ (page.getCrossoverLabel().isVisible(), c.crossover);
        EXPECT_EQ (page.getDelaySwitch().getBounds(),
                   juce::Rectangle<int> (c.delayX + c.knob - 25 + 15, 291 + 98 - 25 - 8, 25, 25));

        if (c.crossover)
        {
            EXPECT_EQ (page.getCrossoverKnob().getX(), c.delayX + c.knob + c.gap);
        }

        EXPECT_EQ (page.getEqWindowButton().getBounds(), juce::Rectangle<int> (c.width - 38, 78, 25, 25));
    }

    // Narrow and low: knobs of 112 * w / 652 where the row leaves room.
    SetupPanelFixture f;
    f.select (1);
    f.bind();
    f.speaker().setSize (326, 1000);
    EXPECT_EQ (f.speaker().getDelayKnob().getWidth(), 56);
}

TEST (SpeakerSetup, CoefficientModeLocksTheStripUntilUnlocked)
{
    SetupPanelFixture f;
    setValue (f.roomCorrection (2), IDs::coefficientMode, true);
    f.select (2);
    f.bind();
    auto& page = f.speaker();
    page.setSize (600, 400);
    auto& lock = page.getLockButton();

    EXPECT_TRUE (lock.isVisible());
    EXPECT_EQ (lock.getButtonText(), "LOCKED");
    EXPECT_EQ (lock.getBounds(), juce::Rectangle<int> (495, 328, 90, 24));
    for (auto* control : stripControls (page))
        EXPECT_FALSE (control->isEnabled()) << control->getName();

    EqPanelFixture::click (lock);
    EXPECT_EQ (lock.getButtonText(), "UNLOCKED");
    EXPECT_FALSE (lock.getToggleState());
    for (auto* control : stripControls (page))
        EXPECT_TRUE (control->isEnabled()) << control->getName();

    EqPanelFixture::click (lock);
    EXPECT_EQ (lock.getButtonText(), "LOCKED");
    EXPECT_FALSE (page.getTrimKnob().isEnabled());

    // Coefficient mode going off hides the button and frees the strip; text is not "on".
    for (const auto& off : {juce::var (false), juce::var ("yes")})
    {
        setValue (f.roomCorrection (2), IDs::coefficientMode, true);
        setValue (f.roomCorrection (2), IDs::coefficientMode, off);
        EXPECT_FALSE (lock.isVisible());
        for (auto* control : stripControls (page))
            EXPECT_TRUE (control->isEnabled()) << control->getName();
    }
}

TEST (SpeakerSetup, TheLockMadeWhileAParamIsGoneHoldsThroughItsReturn)
{
    SetupPanelFixture f;
    f.select (2);
    f.bind();
    auto& page = f.speaker();
    page.setSize (600, 400);
    auto output = f.output (2);
    auto trim = TestDevice::findParam (output, IDs::trim);
    ASSERT_TRUE (trim.isValid());
    ASSERT_TRUE (page.getTrimKnob().isEnabled());

    // The service withdraws the trim, the strip is locked meanwhile, and the trim is made anew.
    output.removeChild (trim, nullptr);
    EXPECT_FALSE (page.getTrimKnob().isEnabled());
    setValue (f.roomCorrection (2), IDs::coefficientMode, true);
    ASSERT_EQ (page.getLockButton().getButtonText(), "LOCKED");
    output.appendChild (trim.createCopy(), nullptr);
    EXPECT_FALSE (page.getTrimKnob().isEnabled()) << "the trim's return undid the lock";

    EqPanelFixture::click (page.getLockButton());
    EXPECT_TRUE (page.getTrimKnob().isEnabled());
}

TEST (SpeakerSetup, AnOutputMissingAParamLeavesItsControlUnboundAndDisabled)
{
    SetupPanelFixture f;
    setValue (f.roomCorrection (2), IDs::coefficientMode, true);
    f.select (2);
    f.bind();
    auto& page = f.speaker();
    ASSERT_TRUE (page.getLockButton().isVisible());

    for (const auto& name : {IDs::trim, IDs::delay, IDs::delayEnabled})
        removeParam (f.output (5), name);
    for (const auto& name : {IDs::crossoverEnabled, IDs::coefficientMode})
        removeParam (f.roomCorrection (5), name);

    f.select (5, 1);
    EXPECT_FALSE (page.getTrimKnob().isBound());
    EXPECT_FALSE (page.getDelayKnob().isBound());
    EXPECT_FALSE (page.getLockButton().isVisible()) << "the earlier output's lock goes";
    EXPECT_TRUE (page.getCrossoverKnob().isEnabled());

    for (auto* control : {&page.getTrimKnob(), &page.getDelayKnob()})
        EXPECT_FALSE (control->isEnabled());
    for (auto* control : {&page.getDelaySwitch(), &page.getCrossoverSwitch()})
        EXPECT_FALSE (control->isEnabled());

    // A move of the unbound knob or a click of the unbound switch reaches no output.
    const auto trimBefore = valueOf (f.output (2), IDs::trim);
    const auto onBefore = valueOf (f.output (2), IDs::delayEnabled);
    page.getTrimKnob().setValue (page.getTrimKnob().getValue() + 3.0, juce::sendNotificationSync);
    EqPanelFixture::click (page.getDelaySwitch());
    EXPECT_EQ (valueOf (f.output (2), IDs::trim), trimBefore);
    EXPECT_EQ (valueOf (f.output (2), IDs::delayEnabled), onBefore);

    // Back on output 2, whose coefficient mode is on: locked; unlocking enables only what is bound.
    f.select (2);
    EXPECT_TRUE (page.getLockButton().isVisible());
    EqPanelFixture::click (page.getLockButton());
    f.select (5, 1);
    EXPECT_FALSE (page.getTrimKnob().isEnabled());
}

TEST (SpeakerSetup, KnobsWriteWithoutUndoAndTheGroupColourReachesTheEqEditor)
{
    SetupPanelFixture f;
    f.select (7, 1);
    f.bind();
    auto& page = f.speaker();

    auto* history = VexUndoManager::getOutputUndoManager (7);
    ASSERT_NE (history, nullptr);
    history->clearUndoHistory();
    page.getTrimKnob().setValue (-6.0, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ ((double) valueOf (f.output (7), IDs::trim), -6.0);
    EXPECT_FALSE (history->canUndo());

    // In the shade of the group's colour that the page's tab shows too.
    EXPECT_EQ (page.getEqPanel().findColour (VEX::accentColourId), page.getBandColour (juce::Colour (0xff2d82d7)));
    f.select (11, 0);
    EXPECT_EQ (page.getEqPanel().findColour (VEX::accentColourId), page.getBandColour (juce::Colour (0xff7c63f7)));

    const auto ic = page.findColour (0x1000281);
    EXPECT_EQ (page.getLockButton().findColour (juce::TextButton::buttonOnColourId), ic);
    EXPECT_EQ (page.getLockButton().findColour (juce::TextButton::textColourOnId), ic.contrasting (1.0f));
}

TEST (ProfileSetup, ShowsTheCurrentProfileAndItsTrimWhereTheDeviceHasOne)
{
    {
        SetupPanelFixture f;
        f.bind();
        auto profiles = f.device.getSection (IDs::Profiles);
        EXPECT_FALSE (f.profile().getTrimKnob().isVisible()) << "the flagship has no profile trim";
        EXPECT_FALSE (f.profile().getTrimLabel().isVisible());

        auto second = TestDevice::findIndexed (profiles, IDs::Profile, 1);
        setValue (second, IDs::ProfileName, "STUDIO B");
        setValue (profiles, IDs::currentProfileKey, 1);
        EXPECT_EQ (f.profile().getNameLabel().getText(), "STUDIO B");
        setValue (second, IDs::ProfileName, "STUDIO C");
        EXPECT_EQ (f.profile().getNameLabel().getText(), "STUDIO C");

        // A profile without a name shows nothing, not the name before.
        removeParam (TestDevice::findIndexed (profiles, IDs::Profile, 0), IDs::ProfileName);
        setValue (profiles, IDs::currentProfileKey, 0);
        EXPECT_EQ (f.profile().getNameLabel().getText(), "");
        setValue (second, IDs::ProfileName, "STUDIO D");
        EXPECT_EQ (f.profile().getNameLabel().getText(), "");

        f.profile().setSize (400, 500);
        // The name is centred in the white band, tall enough for its font's descenders.
        const auto& name = f.profile().getNameLabel();
        EXPECT_EQ (name.getBounds(), juce::Rectangle<int> (24, 18, 352, 28));
        EXPECT_GE ((float) name.getHeight() - (float) name.getBorderSize().getTopAndBottom(),
                   name.getFont().getHeight());
        EXPECT_EQ (f.profile().getTrimKnob().getBounds(), juce::Rectangle<int> (100, 65 + 107 + 70, 200, 150));
    }
    {
        SetupPanelFixture f (DeviceTreeBuilder::Model::compact);
        f.bind();
        auto& knob = f.profile().getTrimKnob();
        EXPECT_TRUE (knob.isVisible());
        EXPECT_TRUE (knob.isBound());
        EXPECT_EQ (knob.getTitle(), "Speaker Profile Trim");
        knob.setValue (-3.0, juce::sendNotificationSync);
        EXPECT_DOUBLE_EQ ((double) valueOf (f.device.getSection (IDs::Profiles), IDs::trim), -3.0);
    }
    {
        // A state without Profiles leaves an empty page.
        SetupPanelFixture f;
        auto state = f.device.getState();
        state.removeChild (state.getChildWithName (IDs::Profiles), nullptr);
        f.bind();
        EXPECT_FALSE (f.profile().getTrimKnob().isVisible());
        EXPECT_EQ (f.profile().getNameLabel().getText(), "");
    }
}
