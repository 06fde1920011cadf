// Two flagships on one service, a window bound to the later one: its controls follow their own
// unit's params, made anew by the service, while the earlier unit is unplugged and plugged back.
// The units share their model's name, so only their order tells them apart, and that order is
// what the other unit's coming and going changes. A control never takes the other unit's param,
// and the user's edit reaches only its own unit.

#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"
#include "panels/MasterPanel.h"
#include "settings/RendererTabComponent.h"
#include "testing/MessagePump.h"
#include "testing/gui/MirroredDevice.h"
#include "testing/gui/RendererAtService.h"
#include "testing/gui/WidgetTestSupport.h"
#include "widgets/ValueModelFollower.h"
#include "widgets/ValueModelManager.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace
{
namespace IDs = shared::IDs;
using corvane::test::DeviceTreeBuilder;
using corvane::test::MirroredDevice;
using corvane::test::RendererAtService;

/** Two flagships on one service, each following a renderer of its own, published to a client
    whose windows show the later unit (as a device selector or a second window would): the SYSTEM
    panel's renderer page and the main window's master section bound to its mirror, with its value
    models followed as for the shown device. A third unit waits unplugged: the earlier unit
    plugged back, which the service publishes as a device of its own. */
struct TwoFlagships
{
    static constexpr int earlier = 0, dolby = 0;

    TwoFlagships()
    {
        renderers[earlier].setServers ({"STUDIO A"});
        renderers[(size_t) later].setServers ({"STUDIO B"});
        renderers[(size_t) earlierAgain].setServers ({"STUDIO A"});
        service.plugIn (later);
        service.publishTo (nodes);
        follower =
            std::make_unique<ValueModelFollower> (service.getMirroredDevice (later), models.getValueModelService());

        const auto state = service.getMirroredDevice (later).getChildWithName (IDs::State);
        page.setModel (state, models.getValueModelService());
        page.setSize (1000, 600);
        master.setSize (1000, 200);
        master.setModel (state.getChildWithName (IDs::Outputs),
                         state.getChildWithName (IDs::RoomCorrection).getChildWithName (IDs::MasterInput),
                         models.getValueModelService());
    }

    static corvane::test::DeviceTreeOptions keyed (int key)
    {
        corvane::test::DeviceTreeOptions options;
        options.deviceKey = key;
        return options;
    }

    /** The master output's param of that name at a unit's service. */
    juce::ValueTree masterParam (int unit, const juce::String& name) const
    {
        return shared::ValueTreeHelpers::findParam (service.getServiceSection (IDs::Outputs, unit).getChild (0), name);
    }

    juce::ValueTree nodes{IDs::Nodes};
    MirroredDevice service{DeviceTreeBuilder::Model::flagship, keyed (1)};
    const int later = service.addUnit (DeviceTreeBuilder::Model::flagship, keyed (2));
    const int earlierAgain = service.addUnit (DeviceTreeBuilder::Model::flagship, keyed (3));
    std::array<RendererAtService, 3> renderers{RendererAtService (service, dolby, earlier),
                                               RendererAtService (service, dolby, later),
                                               RendererAtService (service, dolby, earlierAgain)};
    ValueModelManager models;
    std::unique_ptr<ValueModelFollower> follower;
    RendererTabComponent page;
    MasterPanel master;
};

/** A control of the later unit, and the service's steps on its param. */
struct LaterUnitsControl
{
    const char* name;
    std::function<juce::Component&(TwoFlagships&)> control;
    std::function<void (TwoFlagships&)> withdraw, makeAgain;
    std::function<juce::String (TwoFlagships&)> shows;           ///< what the control shows of its param
    const char* shownMadeAgain;                                  ///< ... once the param is made again
    std::function<void (TwoFlagships&)> edit;                    ///< the user's edit through the control
    std::function<juce::String (TwoFlagships&, int unit)> heard; ///< what a unit's service made of edits
};

const std::vector<LaterUnitsControl>& laterUnitsControls()
{
    static const std::vector<LaterUnitsControl> controls{
        {"the renderer page's TARGET row", [] (TwoFlagships& at) -> juce::Component& { return *at.page.targetCombo; },
         // The user sets the TYPE to NONE and back: the service withdraws the target and makes it again.
         [] (TwoFlagships& at)
         {
             EXPECT_TRUE (corvane::test::pickItem (at.page.typeCombo, "NONE"));
             at.service.deliver();
         },
         [] (TwoFlagships& at)
         {
             EXPECT_TRUE (corvane::test::pickItem (at.page.typeCombo, "DOLBY ATMOS RENDERER"));
             at.service.deliver();
         },
         [] (TwoFlagships& at)
         {
             juce::StringArray items;

             for (int i = 0; i < at.page.targetCombo->getNumItems(); ++i)
                 items.add (at.page.targetCombo->getItemText (i));

             return items.joinIntoString (", ");
         },
         "NONE, STUDIO B, MANUAL ADDRESS",
         [] (TwoFlagships& at)
         {
             corvane::test::pickItem (*at.page.targetCombo, "STUDIO B");
             at.service.deliver();
         },
         [] (TwoFlagships& at, int unit) { return at.renderers[(size_t) unit].getConnectedTarget(); }},
        {"the master section's M", [] (TwoFlagships& at) -> juce::Component& { return at.master.getMuteButton(); },
         // The service makes the master's Mute anew: removed, and later appended.
         [] (TwoFlagships& at)
         {
             auto mute = at.masterParam (at.later, IDs::mute);
             mute.getParent().removeChild (mute, nullptr);
             at.service.deliver();
         },
         [] (TwoFlagships& at)
         {
             auto made = at.masterParam (TwoFlagships::earlier, IDs::mute).createCopy();
             made.setProperty (IDs::value, 1, nullptr);
             at.service.getServiceSection (IDs::Outputs, at.later).getChild (0).appendChild (made, nullptr);
             at.service.deliver();
         },
         [] (TwoFlagships& at) { return juce::String (at.master.getMuteButton().getToggleState() ? "on" : "off"); },
         "on",
         [] (TwoFlagships& at)
         {
             at.master.getMuteButton().triggerClick();
             EXPECT_TRUE (corvane::test::pumpPosted()); // the click's message
             at.service.deliver();
         },
         [] (TwoFlagships& at, int unit) { return at.masterParam (unit, IDs::mute)[IDs::value].toString(); }},
    };
    return controls;
}

/** What each unit's service made of the user's edits so far. */
std::vector<juce::String> heardByEachUnit (const LaterUnitsControl& control, TwoFlagships& at)
{
    std::vector<juce::String> heard;

    for (const auto unit : {TwoFlagships::earlier, at.later, at.earlierAgain})
        heard.push_back (control.heard (at, unit));

    return heard;
}
} // namespace

TEST (TwoUnitsOfOneModel, AControlTakesItsOwnUnitsParamMadeAnewWhileTheOtherUnitGoesAndComes)
{
    const struct
    {
        const char* name;
        bool pluggedBack;
    } cases[] = {{"the earlier unit unplugged", false}, {"the earlier unit unplugged and plugged back", true}};

    for (const auto& control : laterUnitsControls())
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (control.name) + ", " + c.name);
            TwoFlagships at;
            auto& widget = control.control (at);
            ASSERT_TRUE (widget.isEnabled());

            control.withdraw (at);
            EXPECT_FALSE (widget.isEnabled()) << "a control whose param has gone takes edits";
            at.service.unplug (TwoFlagships::earlier);
            at.service.deliver();

            if (c.pluggedBack)
            {
                at.service.plugIn (at.earlierAgain);
                at.service.deliver();
                EXPECT_FALSE (widget.isEnabled()) << "the control took the param of the unit plugged back";
            }

            control.makeAgain (at);
            EXPECT_TRUE (widget.isEnabled()) << "the control never took its unit's param made anew";
            EXPECT_EQ (control.shows (at), juce::String (control.shownMadeAgain));

            // The user's edit reaches the later unit, and no other.
            auto heard = heardByEachUnit (control, at);
            control.edit (at);
            const auto after = heardByEachUnit (control, at);
            EXPECT_NE (after[1], heard[1]) << "the edit did not reach the control's own unit";
            heard[1] = after[1];
            EXPECT_EQ (after, heard) << "the edit reached another unit";
        }
    }
}

TEST (TwoUnitsOfOneModel, AControlWhoseUnitIsUnpluggedAsAnotherIsPluggedInTakesNothing)
{
    // In one change the service adds a unit and removes the control's own, so that the new unit
    // takes the place of the control's in the order of the units.
    for (const auto& control : laterUnitsControls())
    {
        SCOPED_TRACE (control.name);
        TwoFlagships at;
        auto& widget = control.control (at);
        ASSERT_TRUE (widget.isEnabled());

        at.service.plugIn (at.earlierAgain);
        at.service.unplug (at.later);
        at.service.deliver();
        EXPECT_FALSE (widget.isEnabled()) << "the control took the param of the unit plugged in";

        const auto heard = heardByEachUnit (control, at);
        control.edit (at);
        EXPECT_EQ (heardByEachUnit (control, at), heard) << "the edit reached a unit";
    }
}
