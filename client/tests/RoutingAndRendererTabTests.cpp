// The renderer page's rows, connection state and replaced targets, and the AES routing page:
// where its combos sit beside the room view's speakers and how a choice turns into the AES
// channels' sources.

#include "model/IDs.h"
#include "settings/AesRoutingTabComponent.h"
#include "settings/RendererTabComponent.h"
#include "testing/gui/MirroredDevice.h"
#include "testing/gui/OffscreenRenderer.h"
#include "testing/gui/PixelProbe.h"
#include "testing/gui/ScopedTheme.h"
#include "testing/gui/TestDevice.h"
#include "values/ValueModelHelpers.h"
#include "widgets/ValueModelFollower.h"
#include "widgets/ValueModelManager.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
namespace IDs = shared::IDs;
using corvane::test::TestDevice;

// The key ties the param to a value model. Trgt gets key 3 below, the key whose model the
// replaced-target test removes and creates again.
juce::ValueTree makeParam (const juce::String& name, const juce::var& value, int key)
{
    return juce::ValueTree (IDs::param)
        .setProperty (IDs::name, name, nullptr)
        .setProperty (IDs::value, value, nullptr)
        .setProperty (IDs::key, key, nullptr);
}

TEST (RendererTab, RowsAndConnectionStateFollowTheRenderersTree)
{
    const struct
    {
        const char* name;
        juce::StringArray params;
        bool target, address, connected;
    } cases[] = {
        {"type only", {"ActRndr"}, false, false, false},
        {"type, target, format", {"ActRndr", "Trgt", "MonFrmt"}, true, false, true},
        {"all", {"ActRndr", "Trgt", "MonFrmt", "CustTrgt"}, true, true, true},
        {"address without target", {"ActRndr", "CustTrgt"}, false, true, false},
    };

    // Each case runs under both themes, since the state colour is checked for contrast against its
    // backing.
    for (const auto theme : {VEX::ThemeId::dark, VEX::ThemeId::light})
    {
        corvane::test::ScopedTheme scopedTheme (theme);

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            TestDevice flagship;
            auto renderers = flagship.getSection (IDs::Renderers);
            // Only the case's own params are left in the renderers section.
            renderers.removeAllChildren (nullptr);

            // CustTrgt holds a text address and every other param holds 0. Trgt gets key 3 and
            // every other param key 2.
            for (const auto& name : c.params)
                renderers.appendChild (makeParam (name, name == "CustTrgt" ? juce::var ("127.0.0.1") : juce::var (0),
                                                  name == "Trgt" ? 3 : 2),
                                       nullptr);

            RendererTabComponent page;
            page.setModel (flagship.getState(), flagship.getService());
            page.setSize (1000, 600);

            // ActRndr is 0 in every case, and the combo shows this text for it.
            EXPECT_EQ (page.typeCombo.getText(), "DOLBY ATMOS RENDERER");
            // A missing row leaves its component null rather than hidden.
            EXPECT_EQ (page.targetCombo != nullptr, c.target);
            EXPECT_EQ (page.customAddressEditor != nullptr, c.address);
            EXPECT_EQ (page.connectionState.getText(), c.connected ? "CONNECTED" : "UNAVAILABLE");

            // The state's colour, or the nearest shade of it that reads clearly on its backing.
            const juce::Colour stateColour (c.connected ? RendererTabComponent::connectedColour
                                                        : RendererTabComponent::unavailableColour);
            const auto shown = page.connectionState.findColour (juce::Label::textColourId);
            // The hue may differ by at most 0.02, and the contrast against the label's background
            // must be at least 7.
            EXPECT_NEAR (shown.getHue(), stateColour.getHue(), 0.02f);
            EXPECT_GE (corvane::test::PixelProbe::contrastRatio (
                           shown, page.connectionState.findColour (juce::Label::backgroundColourId)),
                       7.0);
            // The page is rendered at scale 2, so the label's bounds are doubled to find it in the
            // image.
            const corvane::test::PixelProbe probe (corvane::test::OffscreenRenderer::render (page, 2.0f));
            // More than 20 pixels of the shown colour inside the label prove the text is drawn in
            // it.
            EXPECT_GT (probe.count ((page.connectionState.getBounds() * 2), shown, 2), 20);

            // Rows of 60 from y 185 at one pitch: each optional row 37 below the one before.
            EXPECT_EQ (page.typeLabel.getBounds(), juce::Rectangle<int> (50, 185, 133, 60));
            // The combo sits 10 to the right of the 133-wide label (50 + 133 + 10 = 193). It is 40
            // high and 10 below the row's top (185 + 10 = 195), which centres it in the 60-high
            // row.
            EXPECT_EQ (page.typeCombo.getBounds(), juce::Rectangle<int> (193, 195, 229, 40));

            if (c.target)
            {
                // 185 + 60 + 37 = 282, the first optional row.
                EXPECT_EQ (page.targetLabel->getY(), 282);
            }

            if (c.address)
            {
                // 282 + 60 + 37 = 379. Without a target row, the address takes the first optional
                // slot at 282.
                EXPECT_EQ (page.customAddressLabel->getY(), c.target ? 379 : 282);
            }
        }
    }
}

TEST (RendererTab, ConnectionStripAndUpdates)
{
    corvane::test::ScopedTheme theme (VEX::ThemeId::dark);
    TestDevice flagship;
    RendererTabComponent page;
    page.setModel (flagship.getState(), flagship.getService());
    page.setSize (1000, 600);

    // The strip runs along the top: the title from x 550 to 790, then the state from 790 to 950.
    EXPECT_EQ (page.connectionTitle.getBounds(), juce::Rectangle<int> (550, 0, 240, 60));
    EXPECT_EQ (page.connectionState.getBounds(), juce::Rectangle<int> (790, 0, 160, 60));

    // An update keeps the rows; a removed target keeps its row, empty, until the next binding.
    flagship.getSection (IDs::Renderers)
        .removeChild (TestDevice::findParam (flagship.getSection (IDs::Renderers), "Trgt"), nullptr);
    // Neither update drops the target row, not even the one with an empty tree and no service.
    page.deviceUpdated (flagship.getState(), flagship.getService());
    page.deviceUpdated ({}, nullptr);
    EXPECT_NE (page.targetCombo, nullptr);
    // Binding again rebuilds the rows from the current tree. Trgt is gone, so the row goes with
    // it.
    page.bindControls();
    EXPECT_EQ (page.targetCombo, nullptr);

    RendererTabComponent unbound;
    unbound.setModel ({}, nullptr);
    // A page bound to an empty tree and no service reads CONNECTED.
    EXPECT_EQ (unbound.connectionState.getText(), "CONNECTED");
}

TEST (RendererTab, TargetComboFollowsAReplacedTarget)
{
    // The page on the client's mirror of a flagship, whose value models the client follows as it
    // does for the shown device; the service replaces the target through the link.
    corvane::test::ScopedTheme theme (VEX::ThemeId::dark);
    corvane::test::MirroredDevice flagship (corvane::test::DeviceTreeBuilder::Model::flagship);
    flagship.publishTo (juce::ValueTree (IDs::Nodes));
    ValueModelManager models;
    // The follower keeps the manager's value models in step with those the mirrored device
    // announces.
    ValueModelFollower follower (flagship.getMirroredDevice(), models.getValueModelService());
    auto renderers = flagship.getServiceSection (IDs::Renderers);
    // Maps a child of the service's renderers to the mirror's child at the same position. This
    // relies on the mirror keeping child order.
    const auto mirrored = [&] (const juce::ValueTree& atService)
    {
        return flagship.getMirroredDevice()
            .getChildWithName (IDs::State)
            .getChildWithName (IDs::Renderers)
            .getChild (renderers.indexOf (atService));
    };

    RendererTabComponent page;
    // The page is bound to the mirror and the client's models, not to the service side.
    page.setModel (flagship.getMirroredDevice().getChildWithName (IDs::State), models.getValueModelService());
    page.setSize (1000, 600);
    ASSERT_NE (page.targetCombo, nullptr);
    // A raw pointer is kept to prove that the same combo object survives every step.
    auto* const combo = page.targetCombo.get();
    const auto oldTarget = mirrored (TestDevice::findParam (renderers, "Trgt"));
    ASSERT_EQ ((int) oldTarget[IDs::value], 0);

    // A discovered renderer reaches the client as four changes.
    const auto step = [&] (const std::function<void()>& change)
    {
        // Each step makes one change on the service and delivers it, so the client sees the
        // changes one at a time.
        change();
        flagship.deliver();
    };

    step ([&] { renderers.removeChild (TestDevice::findParam (renderers, "Trgt"), nullptr); });
    EXPECT_EQ (page.targetCombo.get(), combo) << "the row stays until the page is bound again";
    // The row stays, but the combo is disabled and emptied.
    EXPECT_FALSE (combo->isEnabled());
    EXPECT_EQ (combo->getNumItems(), 0);
    combo->setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ ((int) oldTarget[IDs::value], 0) << "a removed target is never written";

    // Model 3 is the one Trgt's key points at.
    step ([&] { flagship.getServiceModels().removeValueModel (3); });
    step (
        [&]
        {
            // The new model has three items, so combo ids 1 to 3 stand for values 0 to 2.
            flagship.getServiceModels().createValueModel (
                shared::ValueModelHelpers::buildLookupVmDescription ({"NONE", "MANUAL ADDRESS", "STUDIO B"}, 3));
        });
    auto serviceTarget = makeParam ("Trgt", 0, 3);
    step ([&] { renderers.appendChild (serviceTarget, nullptr); });
    // The mirrored param is looked up only after the step, once the mirror holds it.
    const auto newTarget = mirrored (serviceTarget);

    ASSERT_EQ (page.targetCombo.get(), combo);
    EXPECT_TRUE (combo->isEnabled());
    ASSERT_EQ (combo->getNumItems(), 3);
    EXPECT_EQ (combo->getItemText (2), "STUDIO B");
    // Id 3 is the third item, so the mirrored value becomes 2.
    combo->setSelectedId (3, juce::sendNotificationSync);
    // The mirror is written at once. The service only gets the value after the next deliver.
    EXPECT_EQ ((int) newTarget[IDs::value], 2);
    // The old target, no longer in the tree, is left at 0.
    EXPECT_EQ ((int) oldTarget[IDs::value], 0);
    flagship.deliver();
    EXPECT_EQ ((int) serviceTarget[IDs::value], 2) << "the choice reaches the service";

    // Value 1 from the service shows as the second item.
    step ([&] { serviceTarget.setProperty (IDs::value, 1, nullptr); });
    EXPECT_EQ (combo->getText(), "MANUAL ADDRESS");

    // Other children leave the binding alone.
    step ([&] { renderers.appendChild (makeParam ("MonFrmt", 0, 4), nullptr); });
    // A new MonFrmt param changes neither the items nor the choice.
    EXPECT_EQ (combo->getNumItems(), 3);
    EXPECT_EQ (combo->getText(), "MANUAL ADDRESS");

    // A renderer without targets leaves the row empty.
    step ([&] { renderers.removeChild (serviceTarget, nullptr); });
    EXPECT_FALSE (combo->isEnabled());
    EXPECT_EQ (combo->getNumItems(), 0);
}

/** A flagship AES routing page at 1200 × 1000, every AES channel fed by nothing at first. */
struct AesPage : ::testing::Test
{
    // Every channel's source is set to -1 before the page binds, so no combo starts with a
    // selection.
    AesPage()
    {
        for (int channel = 0; channel < 16; ++channel)
            source (channel).setProperty (IDs::value, -1, nullptr);

        // The page gets the Outputs section, the router and the service.
        page.setModel (flagship.getSection (IDs::Outputs), router(), flagship.getService());
        page.setSize (1200, 1000);
    }

    juce::ValueTree router() const
    {
        // The router is found by its name among the Routers children.
        return flagship.getSection (IDs::Routers).getChildWithProperty (IDs::name, "AES Router");
    }

    juce::ValueTree source (int channel) const
    {
        // Channel n is the router's child at position n. Its source param holds the speaker that
        // feeds it.
        return TestDevice::findParam (router().getChild (channel), IDs::source);
    }

    int sourceOf (int channel) const { return (int) source (channel)[IDs::value]; }

    // The combo pointer is dereferenced unchecked, so speaker must be between 0 and 17.
    juce::ComboBox& combo (int speaker) const { return *page.getOutputCombo (speaker); }

    // With sendNotificationSync, the write to the router has happened by the time choose returns.
    void choose (int speaker, int itemId) { combo (speaker).setSelectedId (itemId, juce::sendNotificationSync); }

    corvane::test::ScopedTheme theme{VEX::ThemeId::dark};
    TestDevice flagship;
    AesRoutingTabComponent page;
};

TEST_F (AesPage, CombosSitBesideTheirSpeakers)
{
    // There are 18 combos: 16 for the speakers and 2 for the headphone outputs.
    ASSERT_EQ (page.getNumOutputCombos(), 18);
    const juce::StringArray names = corvane::test::DeviceTreeBuilder::flagshipSpeakerNames;
    const juce::StringArray rightOfButton{"L", "LS", "LRS", "LW", "LTF", "LTM", "LTR"};
    const juce::StringArray leftOfButton{"R", "RS", "RRS", "RW", "RTF", "RTM", "RTR"};
    const juce::StringArray underButton{"C", "SUB"};

    for (int speaker = 0; speaker < 16; ++speaker)
    {
        SCOPED_TRACE (names[speaker]);
        juce::Rectangle<int> button;
        juce::Point<int> cell;
        // This is an ASSERT because the bounds are needed for every check that follows.
        ASSERT_TRUE (page.getRoomPanel()->getSpeakerButtonBoundsAndPosition (speaker, button, cell));
        const auto bounds = combo (speaker).getBounds();
        EXPECT_TRUE (combo (speaker).isVisible());
        EXPECT_EQ (bounds.getWidth(), 80);
        EXPECT_EQ (bounds.getHeight(), 25);
        EXPECT_EQ (combo (speaker).getTitle(), names[speaker]);

        // The 80 × 25 combo's left edge sits on the button's right edge. Its top is (h - 12) / 2 -
        // 12 below the button's top, so a 40-high button at y 100 gives a top of 100 + 14 - 12 =
        // 102.
        if (rightOfButton.contains (names[speaker]))
            EXPECT_EQ (bounds.getTopLeft(),
                       juce::Point<int> (button.getRight(), button.getY() + (button.getHeight() - 12) / 2 - 12));
        else if (leftOfButton.contains (names[speaker]))
            EXPECT_EQ (bounds.getTopLeft(),
                       juce::Point<int> (button.getX() - 80, button.getY() + (button.getHeight() - 12) / 2 - 12));
        else
        {
            EXPECT_TRUE (underButton.contains (names[speaker]));
            // The combo is centred under the button, 40 being half its width, and sits 3 below it.
            EXPECT_EQ (bounds.getTopLeft(), juce::Point<int> (button.getCentreX() - 40, button.getBottom() + 3));
        }
    }

    // The headphone outputs have no speaker in the room: their combos are hidden, out of the
    // keyboard's reach, and a choice there writes nothing.
    for (int headphone : {16, 17})
    {
        EXPECT_FALSE (combo (headphone).isVisible());
        // Item 2 stands for AES 1, so channel 0 would be written if the choice took effect.
        choose (headphone, 2);
        EXPECT_EQ (sourceOf (0), -1);
    }
}

TEST_F (AesPage, AChoiceMovesTheChannelToTheSpeaker)
{
    source (0).setProperty (IDs::value, 1, nullptr); // speaker 1 feeds AES 1
    source (2).setProperty (IDs::value, 5, nullptr); // speaker 5 feeds AES 3
    // Combo ids are the channel number plus 2, with id 1 being "None". Channel 0 shows as id 2 on
    // speaker 1, and channel 2 as id 4 on speaker 5.
    EXPECT_EQ (combo (1).getSelectedId(), 2);
    EXPECT_EQ (combo (5).getSelectedId(), 4);

    // Id 4 is channel 2. Speaker 1 takes it over, channel 0 loses speaker 1 and speaker 5 loses
    // channel 2.
    choose (1, 4); // "AES 3" on speaker 1
    EXPECT_EQ (sourceOf (0), -1);
    EXPECT_EQ (sourceOf (2), 1);
    EXPECT_EQ (combo (1).getSelectedId(), 4);
    EXPECT_EQ (combo (5).getSelectedId(), 0);
    // Speaker 5 now has nothing selected and shows "None".
    EXPECT_EQ (combo (5).getTextWhenNothingSelected(), "None");

    choose (1, 1); // "None" only clears
    EXPECT_EQ (sourceOf (2), -1);

    // After the "None" choice every channel is back at -1.
    for (int channel = 0; channel < 16; ++channel)
        EXPECT_EQ (sourceOf (channel), -1) << channel;
}

TEST_F (AesPage, TwoChannelsFromOneSpeakerAndBadSources)
{
    source (3).setProperty (IDs::value, 2, nullptr);
    source (4).setProperty (IDs::value, 2, nullptr);
    // Id 6 is channel 4, the one written last.
    EXPECT_EQ (combo (2).getSelectedId(), 6) << "the channel heard last";

    choose (2, 2); // "AES 1": both earlier channels are cleared first
    EXPECT_EQ (sourceOf (3), -1);
    EXPECT_EQ (sourceOf (4), -1);
    // Item 2 is channel 0, which now has speaker 2 as its source.
    EXPECT_EQ (sourceOf (0), 2);

    // Sources without a combo select nothing; the earlier selection of the channel goes.
    for (const auto& bad : {juce::var (16), juce::var (-2), juce::var ("text"), juce::var (1e12)})
    {
        SCOPED_TRACE (bad.toString());
        // Each bad value goes to channel 0, which held speaker 2, so speaker 2's earlier selection
        // has to go.
        source (0).setProperty (IDs::value, bad, nullptr);

        // All 18 combos are checked, the hidden headphone ones included.
        for (int speaker = 0; speaker < 18; ++speaker)
            EXPECT_EQ (combo (speaker).getSelectedId(), 0);
    }

    // A channel without a source is never written.
    auto channel6 = router().getChild (6);
    // Channel 6 loses its source param.
    channel6.removeChild (source (6), nullptr);
    // Item 8 is channel 6 (8 - 2), the channel that now has no source.
    choose (7, 8);
    // No source param is created in its place.
    EXPECT_FALSE (TestDevice::findParam (channel6, IDs::source).isValid());
}
} // namespace
