// Parameter widgets on a client's mirror of a device whose service, after publishing it,
// replaces the value model under a param that stays, and then the param itself (removed and
// made again at its place) or a node above it: each widget shows the new one and writes through
// it, is disabled while its param is gone, never takes a namesake at another place, a slider's
// drag stays one UNDO step, and a slider keeps what its owner set after binding.

#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"
#include "panels/MasterPanel.h"
#include "settings/GeneralTabComponent.h"
#include "testing/MessagePump.h"
#include "testing/gui/FixtureValueModels.h"
#include "testing/gui/MenuAutomation.h"
#include "testing/gui/MirroredDevice.h"
#include "testing/gui/TestDevice.h"
#include "testing/gui/WidgetTestSupport.h"
#include "values/ValueModelHelpers.h"
#include "widgets/MissingParameterLock.h"
#include "widgets/ParameterComboBox.h"
#include "widgets/ParameterLabel.h"
#include "widgets/ParameterSlider.h"
#include "widgets/ParameterTextButton.h"
#include "widgets/ParameterTextEditor.h"
#include "widgets/ValueModelFollower.h"
#include "widgets/ValueModelManager.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
namespace IDs = shared::IDs;
using corvane::test::FixtureValueModels;
using corvane::test::MirroredDevice;

/** A flagship published to a client that follows its value models as it does for the shown
    device, and the service's own steps on the params of its `System` section. */
struct PublishedParams
{
    PublishedParams()
    {
        device.publishTo (juce::ValueTree (IDs::Nodes));
        follower = std::make_unique<ValueModelFollower> (device.getMirroredDevice(), models.getValueModelService());
    }

    std::shared_ptr<shared::ValueModelService> service() const { return models.getValueModelService(); }

    /** The service files a model under the description's explicit id, replacing the one there. */
    void publishModel (const juce::ValueTree& description)
    {
        withdrawModel ((int) description[IDs::vmId]);
        device.getServiceModels().createValueModel (description);
        device.deliver();
    }

    void withdrawModel (int id)
    {
        device.getServiceModels().removeValueModel (id);
        device.deliver();
    }

    /** The service makes the param anew, removing the one of that name first and appending the
        new one; a param after it keeps it from being its parent's last child the next time. Its
        mirror. */
    juce::ValueTree publishParam (const juce::String& name, int key, const juce::var& value,
                                  const juce::NamedValueSet& more = {})
    {
        withdrawParam (name, false);
        juce::ValueTree param (IDs::param, {{IDs::name, name}, {IDs::key, key}, {IDs::value, value}});

        for (const auto& property : more)
            param.setProperty (property.name, property.value, nullptr);

        section().appendChild (param, nullptr);
        withdrawParam (neighbour, false);
        section().appendChild (juce::ValueTree (IDs::param, {{IDs::name, neighbour}, {IDs::value, 0}}), nullptr);
        device.deliver();
        return mirrored (name);
    }

    static constexpr const char* neighbour = "Neighbour";

    void withdrawParam (const juce::String& name, bool deliver = true)
    {
        if (auto old = shared::ValueTreeHelpers::findParam (section(), name); old.isValid())
            section().removeChild (old, nullptr);

        if (deliver)
            device.deliver();
    }

    juce::ValueTree section() const { return device.getServiceSection (IDs::System); }

    /** The main window's master section, bound to the mirror as the content panel binds it. */
    void bindMaster (MasterPanel& panel) const
    {
        panel.setSize (1000, 200);
        panel.setModel (mirroredSection (IDs::Outputs),
                        mirroredSection (IDs::RoomCorrection).getChildWithName (IDs::MasterInput), service());
    }

    juce::ValueTree mirroredSection (const juce::Identifier& type) const
    {
        return device.getMirroredDevice().getChildWithName (IDs::State).getChildWithName (type);
    }

    juce::ValueTree mirrored (const juce::String& name) const
    {
        return shared::ValueTreeHelpers::findParam (
            device.getMirroredDevice().getChildWithName (IDs::State).getChildWithName (IDs::System), name);
    }

    /** The value the service holds, after what the client sent has arrived. */
    juce::var atService (const juce::String& name)
    {
        device.deliver();
        return shared::ValueTreeHelpers::findParam (section(), name)[IDs::value];
    }

    MirroredDevice device{corvane::test::DeviceTreeBuilder::Model::flagship};
    ValueModelManager models;
    std::unique_ptr<ValueModelFollower> follower;
};

juce::ValueTree textModel (int id, int maximum)
{
    return FixtureValueModels::createRangeDescription (id, {"N4juce6StringE", 0, maximum, "", {}, {}, "", {}});
}

juce::ValueTree numberModel (int id, double minimum, double maximum, double step, const juce::String& unit)
{
    return FixtureValueModels::createRangeDescription (id, {"f", minimum, maximum, minimum, step, {}, unit, {}});
}

/** A user's drag upward, far enough to reach the slider's maximum, as the mouse gives it, once
    the slider shows the node's value again after an earlier drag. */
void dragToTheTop (ParameterSlider& slider, double nodeValue)
{
    ASSERT_TRUE (corvane::test::pumpUntil ([&] { return slider.getValue() == nodeValue; }));
    slider.mouseDown (corvane::test::makeMouseEvent (slider, {40.0f, 90.0f}));
    slider.mouseDrag (corvane::test::makeMouseEvent (slider, {40.0f, 40.0f}));
    slider.mouseDrag (corvane::test::makeMouseEvent (slider, {40.0f, -400.0f}));
    const auto release = corvane::test::makeMouseEvent (slider, {40.0f, -400.0f});
    slider.mouseUp (release);

    if (auto* handler = slider.getClickHandler())
        handler->mouseUp (release);
}

juce::String scaleTexts (const ParameterSlider& slider)
{
    const auto& properties = slider.getProperties();
    return properties["minLabel"].toString() + " to " + properties["maxLabel"].toString() + " " +
           properties["unitsLabel"].toString();
}
} // namespace

TEST (BoundWidgetsFollowTheService, EachWidgetShowsAndWritesThroughTheModelAndTheParamThatReplacedItsOwn)
{
    struct Row
    {
        const char* widget;
        juce::ValueTree before, after; ///< the descriptions of one model id
        juce::var value;               ///< the param's value at the service
        std::function<std::unique_ptr<juce::Component> (const juce::ValueTree&,
                                                        std::shared_ptr<shared::ValueModelService>, juce::UndoManager&)>
            bind;
        std::function<juce::String (juce::Component&)> shows;
        juce::String shownBefore, shownAfter;
        std::function<void (juce::Component&)> edit; ///< the user's edit, when the widget takes one
        juce::var written;                           ///< what the edit writes through the new model
        bool undoable;
        juce::var remade = {};             ///< the value of the param made anew, when not `value`
        const char* shownRemade = nullptr; ///< what the widget shows of it, when not shownAfter
    };

    const auto pick = [] (const juce::String& text)
    {
        return [text] (juce::Component& widget)
        {
            auto& combo = dynamic_cast<ParameterComboBox&> (widget);

            for (int i = 0; i < combo.getNumItems(); ++i)
                if (combo.getItemText (i) == text)
                    combo.setSelectedId (combo.getItemId (i), juce::sendNotificationSync);
        };
    };
    const auto comboText = [] (juce::Component& widget) { return dynamic_cast<juce::ComboBox&> (widget).getText(); };
    const auto labelText = [] (juce::Component& widget) { return dynamic_cast<juce::Label&> (widget).getText(); };
    const juce::String host ("studio-renderer-3.control-room.example.org");

    const Row rows[] = {
        {"combo box", shared::ValueModelHelpers::buildLookupVmDescription ({"NONE", "STUDIO A", "MANUAL"}, 901),
         shared::ValueModelHelpers::buildLookupVmDescription ({"NONE", "STUDIO B", "STUDIO A", "MANUAL"}, 901), 1,
         [] (const juce::ValueTree& param, std::shared_ptr<shared::ValueModelService> service, juce::UndoManager&)
         { return std::make_unique<ParameterComboBox> (param, std::move (service)); },
         comboText, "STUDIO A", "STUDIO B", pick ("MANUAL"), 3, false},
        {"label showing the value's name",
         shared::ValueModelHelpers::buildLookupVmDescription ({"OFF", "ON"}, 902),
         shared::ValueModelHelpers::buildLookupVmDescription ({"AUTO", "OFF", "ON"}, 902),
         1,
         [] (const juce::ValueTree& param, std::shared_ptr<shared::ValueModelService> service, juce::UndoManager&)
         { return std::make_unique<ParameterLabel> (param, std::move (service), true); },
         labelText,
         "ON",
         "OFF",
         nullptr,
         {},
         false,
         2,
         "ON"},
        {"label with a typed name", textModel (903, 6), textModel (903, 12), "STUDIO",
         [] (const juce::ValueTree& param, std::shared_ptr<shared::ValueModelService> service, juce::UndoManager&)
         { return std::make_unique<ParameterLabel> (param, std::move (service), false); },
         labelText, "STUDIO", "STUDIO",
         [] (juce::Component& widget)
         {
             auto& label = dynamic_cast<ParameterLabel&> (widget);
             label.showEditor();
             ASSERT_NE (label.getCurrentTextEditor(), nullptr);
             label.getCurrentTextEditor()->setText ("CONTROL ROOM 2", false);
             label.hideEditor (false);
         },
         "CONTROL ROOM", false},
        {"text editor", textModel (904, 31), textModel (904, 253), "10.0.0.7",
         [] (const juce::ValueTree& param, std::shared_ptr<shared::ValueModelService> service, juce::UndoManager&)
         { return std::make_unique<ParameterTextEditor> (param, std::move (service)); },
         [] (juce::Component& widget) { return dynamic_cast<juce::TextEditor&> (widget).getText(); }, "10.0.0.7",
         "10.0.0.7",
         [host] (juce::Component& widget)
         {
             dynamic_cast<juce::TextEditor&> (widget).setText (host, true);
             ASSERT_TRUE (corvane::test::pumpPosted()); // the editor's change message
         },
         host, false},
        {"toggle button", shared::ValueModelHelpers::buildLookupVmDescription ({"OFF", "ON"}, 906),
         shared::ValueModelHelpers::buildLookupVmDescription ({"OFF", "ON", "LOCKED"}, 906), 1,
         [] (const juce::ValueTree& param, std::shared_ptr<shared::ValueModelService> service, juce::UndoManager&)
         { return std::make_unique<ParameterTextButton> ("Mute", param, std::move (service), "ON", "OFF"); },
         [] (juce::Component& widget) { return dynamic_cast<juce::Button&> (widget).getButtonText(); }, "ON", "ON",
         [] (juce::Component& widget)
         {
             dynamic_cast<juce::Button&> (widget).triggerClick();
             ASSERT_TRUE (corvane::test::pumpPosted()); // the click's message
         },
         0, false},
        {"slider", numberModel (905, 0.0, 10.0, 1.0, "dB"), numberModel (905, -20.0, 20.0, 0.5, "ms"), 5.0,
         [] (const juce::ValueTree& param, std::shared_ptr<shared::ValueModelService> service,
             juce::UndoManager& history)
         {
             auto slider = std::make_unique<ParameterSlider>();
             slider->setSize (80, 100);
             slider->setParameter (param, std::move (service), &history);
             return slider;
         },
         [] (juce::Component& widget) { return scaleTexts (dynamic_cast<ParameterSlider&> (widget)); }, "0 to 10 dB",
         "-20 to +20 ms", [] (juce::Component& widget) { dragToTheTop (dynamic_cast<ParameterSlider&> (widget), 5.0); },
         20.0, true},
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.widget);
        PublishedParams published;
        juce::UndoManager history;
        const auto id = (int) row.before[IDs::vmId];
        published.publishModel (row.before);
        auto param = published.publishParam ("Followed", id, row.value);
        ASSERT_TRUE (param.isValid());
        auto widget = row.bind (param, published.service(), history);
        EXPECT_EQ (row.shows (*widget), row.shownBefore);

        // The user's edit, then what reaches the service; a drag is one step of the UNDO history.
        const auto editAndCheck = [&] (const char* step, const juce::String& shown, const juce::var& value)
        {
            SCOPED_TRACE (step);
            EXPECT_TRUE (widget->isEnabled());
            EXPECT_EQ (row.shows (*widget), shown);

            if (row.edit == nullptr)
                return;

            history.clearUndoHistory();
            row.edit (*widget);
            EXPECT_EQ (published.atService ("Followed"), row.written);

            if (row.undoable)
            {
                EXPECT_TRUE (history.undo());
                EXPECT_FALSE (history.canUndo()) << "the drag took more than one UNDO step";
                EXPECT_EQ (published.atService ("Followed"), value);
            }
            else
            {
                EXPECT_FALSE (history.canUndo());
            }
        };

        published.publishModel (row.after);
        editAndCheck ("the model replaced under the param", row.shownAfter, row.value);

        // The service makes the param anew; the old node stays with nobody listening.
        const auto leftBehind = param[IDs::value];
        const auto remade = row.remade.isVoid() ? row.value : row.remade;
        published.publishParam ("Followed", id, remade);
        ASSERT_NE (published.mirrored ("Followed"), param);
        editAndCheck ("the param replaced", row.shownRemade != nullptr ? row.shownRemade : row.shownAfter, remade);
        EXPECT_EQ (param[IDs::value], leftBehind) << "the removed node took the edit";

        // Withdrawn, with nothing in its place: the widget takes no edit until the param is back.
        const auto withdrawn = published.mirrored ("Followed");
        published.withdrawParam ("Followed");
        EXPECT_FALSE (widget->isEnabled()) << "a widget whose param has gone takes edits";

        if (row.edit != nullptr)
        {
            const auto held = withdrawn[IDs::value];
            row.edit (*widget);
            published.device.deliver();
            EXPECT_EQ (withdrawn[IDs::value], held) << "the withdrawn node took the edit";
        }

        // Its model replaced meanwhile, the widget is not bound again to the node that went.
        published.publishModel (row.after);
        EXPECT_FALSE (widget->isEnabled()) << "a model replaced under a gone param bound the widget to it";

        published.publishParam ("Followed", id, row.value);
        editAndCheck ("the param made again", row.shownAfter, row.value);

        // What the owner disabled stays disabled through the same change, also when it disabled
        // it while the param was gone; and what it enabled meanwhile waits for the param.
        widget->setEnabled (false);
        published.withdrawParam ("Followed");
        published.publishParam ("Followed", id, row.value);
        EXPECT_FALSE (widget->isEnabled()) << "the param's return enabled what the owner disabled";

        widget->setEnabled (true);
        published.withdrawParam ("Followed");
        MissingParameterLock::setEnabled (*widget, false);
        published.publishParam ("Followed", id, row.value);
        EXPECT_FALSE (widget->isEnabled()) << "the param's return undid what the owner disabled while it was gone";

        published.withdrawParam ("Followed");
        MissingParameterLock::setEnabled (*widget, true);
        EXPECT_FALSE (widget->isEnabled()) << "the owner enabled a widget whose param is gone";
        published.publishParam ("Followed", id, row.value);
        EXPECT_TRUE (widget->isEnabled());
    }
}

TEST (BoundWidgetsFollowTheService, AReboundSliderKeepsWhatItsOwnerSetAndItsUndoSource)
{
    PublishedParams published;
    published.publishModel (numberModel (910, 0.0, 10.0, 1.0, "dB"));
    const auto param = published.publishParam ("Pan", 910, 5.0);

    // The owner binds the knob through its UNDO history and sets it up as the mixer's pan knob
    // and the EQ's knobs are: its own change handler, scale texts, no unit, its value texts.
    juce::UndoManager history;
    ParameterSlider knob;
    knob.setSize (80, 100);
    knob.setParameter (param, published.service(), &history);
    int handled = 0;
    knob.onValueChange = [&]
    {
        ++handled;
        knob.requestValue (knob.getValue());
    };
    knob.overrideMinMaxNames ("L", "R");
    knob.displayUnits (false);
    knob.textFromValueFunction = [] (double value) { return "pan " + juce::String (value); };

    const struct
    {
        const char* name;
        std::function<void()> change;
        double maximum;
    } changes[] = {
        {"the model replaced", [&] { published.publishModel (numberModel (910, -20.0, 20.0, 0.5, "ms")); }, 20.0},
        {"the param replaced", [&] { published.publishParam ("Pan", 910, 0.0); }, 20.0},
        {"the model withdrawn and published again",
         [&]
         {
             published.withdrawModel (910);
             EXPECT_FALSE (knob.isEnabled()) << "a knob without a model took a drag";
             published.publishModel (numberModel (910, 0.0, 40.0, 1.0, "dB"));
         },
         40.0},
        {"the param withdrawn and published again",
         [&]
         {
             published.withdrawParam ("Pan");
             EXPECT_FALSE (knob.isEnabled()) << "a knob whose param has gone took a drag";
             published.publishParam ("Pan", 910, 3.0);
         },
         40.0},
    };

    for (const auto& change : changes)
    {
        SCOPED_TRACE (change.name);
        change.change();
        EXPECT_TRUE (knob.isEnabled());
        EXPECT_EQ (knob.getProperties()["minLabel"].toString(), "L");
        EXPECT_EQ (knob.getProperties()["maxLabel"].toString(), "R");
        EXPECT_EQ (knob.getProperties()["unitsLabel"].toString(), "");
        EXPECT_EQ (knob.getTextFromValue (2.0), "pan 2");

        history.clearUndoHistory();
        handled = 0;
        dragToTheTop (knob, (double) published.mirrored ("Pan")[IDs::value]);
        EXPECT_GT (handled, 0) << "the owner's change handler was dropped";
        EXPECT_EQ ((double) published.atService ("Pan"), change.maximum);
        EXPECT_TRUE (history.undo());
        EXPECT_FALSE (history.canUndo());

        // What the owner disabled stays disabled through the same change.
        knob.setEnabled (false);
        change.change();
        EXPECT_FALSE (knob.isEnabled());
        knob.setEnabled (true);
    }
}

TEST (BoundWidgetsFollowTheService, ASliderBoundBeforeItsModelExistsIsEnabledWhenTheModelArrives)
{
    PublishedParams published;
    const auto param = published.publishParam ("Early", 912, 4.0);
    ParameterSlider knob;
    knob.setSize (80, 100);
    knob.setParameter (param, published.service(), nullptr);
    EXPECT_FALSE (knob.isEnabled()) << "a knob without a model took a drag";
    EXPECT_FALSE (knob.isBound());

    published.publishModel (numberModel (912, 0.0, 10.0, 1.0, "dB"));
    EXPECT_TRUE (knob.isBound());
    EXPECT_TRUE (knob.isEnabled()) << "the knob stayed disabled after its model arrived";
    EXPECT_EQ (scaleTexts (knob), "0 to 10 dB");
    dragToTheTop (knob, 4.0);
    EXPECT_EQ ((double) published.atService ("Early"), 10.0);
}

TEST (BoundWidgetsFollowTheService, ControlsWriteIntoTheCopyOfANodeAboveTheirParamsThatTheServiceReplaced)
{
    // The node holding the master's Vol and Mute goes and an identical copy takes its place, in
    // one change, in either order.
    const struct
    {
        const char* order;
        bool removeFirst;
    } orders[] = {{"removed, then the copy added", true}, {"the copy added, then the original removed", false}};

    for (const auto& order : orders)
    {
        SCOPED_TRACE (order.order);
        PublishedParams published;
        auto outputs = published.device.getServiceSection (IDs::Outputs);
        shared::ValueTreeHelpers::findParam (outputs.getChild (0), IDs::volume).setProperty (IDs::value, -5.0, nullptr);
        published.device.deliver();
        const auto master = published.mirroredSection (IDs::Outputs).getChild (0);
        ParameterSlider knob;
        knob.setSize (80, 100);
        knob.setParameter (shared::ValueTreeHelpers::findParam (master, IDs::volume), published.service(), nullptr);
        ParameterTextButton mute ("M", shared::ValueTreeHelpers::findParam (master, IDs::mute), published.service(),
                                  "M", "M");
        ASSERT_TRUE (knob.isBound());
        ASSERT_LT (-5.0, knob.getMaximum());

        const auto original = outputs.getChild (0);
        const auto copy = original.createCopy();

        // The copy is appended, as a service makes a node anew.
        if (order.removeFirst)
        {
            outputs.removeChild (original, nullptr);
            outputs.appendChild (copy, nullptr);
        }
        else
        {
            outputs.appendChild (copy, nullptr);
            outputs.removeChild (original, nullptr);
        }

        published.device.deliver();
        const auto mirroredOutputs = published.mirroredSection (IDs::Outputs);
        ASSERT_NE (mirroredOutputs.getChild (mirroredOutputs.getNumChildren() - 1), master);
        EXPECT_TRUE (knob.isEnabled());
        EXPECT_TRUE (mute.isEnabled());

        // A drag and a click after the replacement reach the service's new node.
        const auto atService = [&] (const juce::String& name)
        {
            published.device.deliver();
            return shared::ValueTreeHelpers::findParam (copy, name)[IDs::value];
        };
        dragToTheTop (knob, -5.0);
        EXPECT_EQ ((double) atService (IDs::volume), knob.getMaximum()) << "the drag went into the removed node";

        mute.triggerClick();
        ASSERT_TRUE (corvane::test::pumpPosted());
        EXPECT_EQ ((int) atService (IDs::mute), 1) << "the click went into the removed node";
        EXPECT_TRUE (mute.getToggleState());
    }
}

TEST (BoundWidgetsFollowTheService, EachHeadphoneRowOfTheGeneralPageFollowsItsOwnSource)
{
    // The headphone router's two sources share the name "Src"; the page tells them apart by place.
    PublishedParams published;
    auto router = published.device.getServiceSection (IDs::Routers)
                      .getChildWithProperty (IDs::name, IDs::OutputRouter)
                      .getChildWithProperty (IDs::name, IDs::HeadphoneRouter);
    ASSERT_EQ (router.getNumChildren(), 2);
    router.getChild (0).setProperty (IDs::value, 1, nullptr);
    router.getChild (1).setProperty (IDs::value, 2, nullptr);
    published.device.deliver();

    GeneralTabComponent page;
    page.setModel (published.mirroredSection (IDs::Outputs), published.mirroredSection (IDs::Routers),
                   published.mirroredSection (IDs::System), published.mirroredSection (IDs::RoomCorrection),
                   published.service());
    page.setSize (1000, 700);
    ASSERT_EQ (page.hpSources.size(), 2u);
    auto& first = page.hpSources[0]->combo;
    auto& second = page.hpSources[1]->combo;
    ASSERT_GT (first.getNumItems(), 3);
    const auto textOf = [&] (int value) { return first.getItemText (first.indexOfItemId (value + 1)); };
    const auto sourceAtService = [&] (int row)
    {
        published.device.deliver();
        return (int) router.getChild (row)[IDs::value];
    };
    const auto pickValue = [] (juce::ComboBox& combo, int value)
    { combo.setSelectedId (value + 1, juce::sendNotificationSync); };
    EXPECT_EQ (first.getText(), textOf (1));
    EXPECT_EQ (second.getText(), textOf (2));

    // The service makes headphone 1's source anew at its place.
    auto remade = router.getChild (0).createCopy();
    remade.setProperty (IDs::value, 3, nullptr);
    router.removeChild (0, nullptr);
    router.addChild (remade, 0, nullptr);
    published.device.deliver();
    EXPECT_EQ (first.getText(), textOf (3)) << "HEADPHONES 1 shows another output's source";
    EXPECT_EQ (second.getText(), textOf (2));
    pickValue (first, 0);
    EXPECT_EQ (sourceAtService (0), 0);
    EXPECT_EQ (sourceAtService (1), 2) << "HEADPHONES 1 wrote the user's pick to headphone 2";
    pickValue (second, 1);
    EXPECT_EQ (sourceAtService (1), 1);
    EXPECT_EQ (sourceAtService (0), 0);

    // The service withdraws headphone 2's source: its row takes no pick, and the other row stays.
    router.removeChild (1, nullptr);
    published.device.deliver();
    EXPECT_FALSE (second.isEnabled()) << "the orphaned HEADPHONES 2 row takes picks";
    EXPECT_TRUE (first.isEnabled());
    EXPECT_EQ (first.getText(), textOf (0));
    pickValue (second, 3);
    EXPECT_EQ (sourceAtService (0), 0) << "the orphaned row overwrote headphone 1's source";

    // Made again at its place, it is the row's own again.
    auto again = router.getChild (0).createCopy();
    again.setProperty (IDs::value, 2, nullptr);
    router.appendChild (again, nullptr);
    published.device.deliver();
    EXPECT_TRUE (second.isEnabled());
    EXPECT_EQ (second.getText(), textOf (2));
    pickValue (second, 3);
    EXPECT_EQ (sourceAtService (1), 3);
    EXPECT_EQ (sourceAtService (0), 0);

    // Headphone 1's source made anew by removal and appending stands after headphone 2's: the two
    // are told apart only by their order, so the client cannot tell which is whose. Its row is
    // left unbound, and neither row writes the other's output.
    const auto secondNode = router.getChild (1);
    auto last = router.getChild (0).createCopy();
    router.removeChild (0, nullptr);
    router.appendChild (last, nullptr);
    published.device.deliver();
    EXPECT_FALSE (first.isEnabled()) << "HEADPHONES 1 took a source it cannot tell from headphone 2's";
    EXPECT_TRUE (second.isEnabled());
    pickValue (first, 1);
    pickValue (second, 4);
    published.device.deliver();
    EXPECT_EQ ((int) last[IDs::value], 0) << "a row wrote the new source";
    EXPECT_EQ ((int) secondNode[IDs::value], 4) << "HEADPHONES 2 lost its own source";
}

TEST (BoundWidgetsFollowTheService, TheMastersVolumeAndMuteMadeAnewAtTheEndAreFollowedAndWritten)
{
    PublishedParams published;
    MasterPanel panel;
    published.bindMaster (panel);
    auto master = published.device.getServiceSection (IDs::Outputs).getChild (0);
    const auto atService = [&] (const juce::String& name)
    {
        published.device.deliver();
        return shared::ValueTreeHelpers::findParam (master, name)[IDs::value];
    };
    const auto soloBefore = atService (IDs::soloActive);

    // Neither is its parent's last child; each is removed and a new one appended after the rest.
    for (const auto& name : {IDs::volume, IDs::mute})
    {
        auto old = shared::ValueTreeHelpers::findParam (master, name);
        ASSERT_LT (master.indexOf (old), master.getNumChildren() - 1);
        auto made = old.createCopy();
        master.removeChild (old, nullptr);
        master.appendChild (made, nullptr);
    }

    published.device.deliver();
    auto& knob = panel.getSpeakerVolume();
    auto& mute = panel.getMuteButton();
    EXPECT_TRUE (knob.isEnabled()) << "the volume knob lost its param for good";
    EXPECT_TRUE (mute.isEnabled()) << "M lost its param for good";

    dragToTheTop (knob, (double) atService (IDs::volume));
    EXPECT_EQ ((double) atService (IDs::volume), knob.getMaximum());
    const auto muted = (int) atService (IDs::mute);
    mute.triggerClick();
    ASSERT_TRUE (corvane::test::pumpPosted());
    EXPECT_NE ((int) atService (IDs::mute), muted) << "the click did not reach the new Mute";
    EXPECT_EQ (atService (IDs::soloActive), soloBefore) << "an edit landed in the master's solo";
}

TEST (BoundWidgetsFollowTheService, HeadphoneTwosMuteNeverMutesHeadphoneOne)
{
    // HP1 made anew at the end moves HP2 up; then HP2's Mute is made anew or withdrawn.
    const struct
    {
        const char* step;
        bool madeAnew;
    } steps[] = {{"HP2's Mute made anew", true}, {"HP2's Mute withdrawn", false}};

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.step);
        PublishedParams published;
        MasterPanel panel;
        published.bindMaster (panel);
        ASSERT_EQ (panel.getHeadphones().size(), 2u);
        auto outputs = published.device.getServiceSection (IDs::Outputs);
        const auto channel = [&] (const char* name) { return outputs.getChildWithProperty (IDs::name, name); };
        const auto muteOf = [&] (const char* name)
        {
            published.device.deliver();
            return (int) shared::ValueTreeHelpers::findParam (channel (name), IDs::mute)[IDs::value];
        };

        auto hp1 = channel ("HP1");
        auto remade = hp1.createCopy();
        outputs.removeChild (hp1, nullptr);
        outputs.appendChild (remade, nullptr);
        published.device.deliver();

        auto hp2 = channel ("HP2");
        auto oldMute = shared::ValueTreeHelpers::findParam (hp2, IDs::mute);
        hp2.removeChild (oldMute, nullptr);

        if (step.madeAnew)
            hp2.appendChild (oldMute.createCopy(), nullptr);

        published.device.deliver();
        auto& secondMute = panel.getHeadphones()[1]->getMuteButton();
        EXPECT_EQ (secondMute.isEnabled(), step.madeAnew);
        const auto firstBefore = muteOf ("HP1");
        const auto secondBefore = muteOf ("HP2");

        // Bound to anything, HEADPHONES 2's M would be enabled.
        if (secondMute.isEnabled())
        {
            secondMute.triggerClick();
            ASSERT_TRUE (corvane::test::pumpPosted());
            EXPECT_NE (muteOf ("HP2"), secondBefore) << "HEADPHONES 2's M did not mute headphone 2";
        }

        EXPECT_EQ (muteOf ("HP1"), firstBefore) << "HEADPHONES 2's M muted headphone 1";

        // HEADPHONES 1 follows its own new node.
        auto& firstMute = panel.getHeadphones()[0]->getMuteButton();
        EXPECT_TRUE (firstMute.isEnabled());
        firstMute.triggerClick();
        ASSERT_TRUE (corvane::test::pumpPosted());
        EXPECT_NE (muteOf ("HP1"), firstBefore);
    }
}

TEST (BoundWidgetsFollowTheService, AReadOnlyKnobBoundBeforeItsModelStaysReadOnly)
{
    PublishedParams published;
    const auto param = published.publishParam ("Locked", 914, 4.0, {{IDs::editable, false}});
    ParameterSlider knob;
    knob.setSize (80, 100);
    knob.setParameter (param, published.service(), nullptr);
    EXPECT_FALSE (knob.isEnabled());

    published.publishModel (numberModel (914, 0.0, 10.0, 1.0, "dB"));
    EXPECT_TRUE (knob.isBound());
    EXPECT_FALSE (knob.isEnabled()) << "the model's arrival made a read-only knob editable";

    shared::ValueTreeHelpers::findParam (published.section(), "Locked").setProperty (IDs::editable, true, nullptr);
    published.device.deliver();
    EXPECT_TRUE (knob.isEnabled());
}

TEST (BoundWidgetsFollowTheService, ADisabledLabelOrDropDownShowsNoEditItRefused)
{
    PublishedParams published;
    published.publishModel (textModel (915, 31));
    published.publishModel (shared::ValueModelHelpers::buildLookupVmDescription ({"A", "B", "C"}, 916));
    const auto name = published.publishParam ("Name", 915, "STUDIO");
    const auto choice = published.publishParam ("Choice", 916, 0);

    // A label being edited when its param goes drops the edit rather than showing it.
    juce::Component parent;
    parent.setSize (400, 100);
    ParameterLabel label (name, published.service(), false);
    label.setBounds (0, 0, 200, 30);
    parent.addAndMakeVisible (label);
    label.showEditor();
    ASSERT_NE (label.getCurrentTextEditor(), nullptr);
    label.getCurrentTextEditor()->setText ("CONTROL ROOM", false);
    published.withdrawParam ("Name");
    EXPECT_FALSE (label.isBeingEdited());
    EXPECT_EQ (label.getText(), "STUDIO");

    // A drop-down opened through its action and disabled before its menu shows opens none.
    ParameterComboBox box (choice, published.service());
    box.setBounds (0, 40, 200, 30);
    parent.addAndMakeVisible (box);
    box.showPopup(); // what the box's accessibility actions call
    ASSERT_TRUE (box.isPopupActive());
    published.withdrawParam ("Choice");
    ASSERT_FALSE (box.isEnabled());
    ASSERT_TRUE (corvane::test::pumpPosted (3));
    EXPECT_EQ (corvane::test::MenuAutomation::getOpenMenu(), nullptr) << "a disabled drop-down opened its menu";
    EXPECT_FALSE (box.isPopupActive());
    EXPECT_EQ (box.getText(), "A");
}

TEST (BoundWidgetsFollowTheService, AControlBoundBeforeItsTreeJoinsTheClientsHearsTheTreeGo)
{
    // A device's tree bound on its own, then put below the client's root: when it later leaves
    // that root (its service went), the control knows its param is gone.
    corvane::test::TestDevice device;
    ParameterSlider knob;
    knob.setSize (80, 100);
    knob.setParameter (corvane::test::TestDevice::findParam (device.getSection (IDs::Outputs), IDs::volume),
                       device.getService(), nullptr);
    ASSERT_TRUE (knob.isEnabled());

    juce::ValueTree nodes (IDs::Nodes);
    nodes.appendChild (device.getNode(), nullptr);
    EXPECT_TRUE (knob.isEnabled());
    nodes.removeChild (device.getNode(), nullptr);
    EXPECT_FALSE (knob.isEnabled()) << "the knob kept a param whose service went";
}

TEST (BoundWidgetsFollowTheService, ANamesakeAddedBeforeTheParamGoesIsTakenOnlyWhenItCameInTheSameChange)
{
    // The service adds a param of the bound one's name after it, and removes the bound one: the
    // namesake then stands at its place. Added in the same message it is the param made anew;
    // added in an earlier one it was there already, and the control takes nothing.
    const struct
    {
        const char* between;
        std::function<void (PublishedParams&)> step;
        bool taken;
    } cases[] = {
        {"nothing: one message", [] (PublishedParams&) {}, true},
        {"a turn of the message loop", [] (PublishedParams&) { ASSERT_TRUE (corvane::test::pumpPosted()); }, false},
        {"a value changed",
         [] (PublishedParams& published)
         {
             shared::ValueTreeHelpers::findParam (published.section(), PublishedParams::neighbour)
                 .setProperty (IDs::value, 1, nullptr);
             published.device.deliver();
         },
         false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.between);
        PublishedParams published;
        published.publishModel (shared::ValueModelHelpers::buildLookupVmDescription ({"A", "B", "C"}, 917));
        ParameterComboBox box (published.publishParam ("Choice", 917, 0), published.service());
        ASSERT_TRUE (box.isEnabled());

        auto section = published.section();
        section.appendChild (juce::ValueTree (IDs::param, {{IDs::name, "Choice"}, {IDs::key, 917}, {IDs::value, 1}}),
                             nullptr);
        published.device.deliver();
        c.step (published);
        section.removeChild (section.getChildWithProperty (IDs::name, "Choice"), nullptr);
        published.device.deliver();

        EXPECT_EQ (box.isEnabled(), c.taken);
        corvane::test::pickItem (box, "C");
        EXPECT_EQ ((int) published.atService ("Choice"), c.taken ? 2 : 1);
    }
}
