// Parameter widgets on a client's mirror of a device whose service, after publishing it,
// replaces the value model under a param that stays, and then the param itself (removed and
// made again under the same name): each widget shows the new one and writes through it, a
// slider's drag stays one UNDO step, and a slider keeps what its owner set after binding.

#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"
#include "testing/MessagePump.h"
#include "testing/gui/FixtureValueModels.h"
#include "testing/gui/MirroredDevice.h"
#include "testing/gui/WidgetTestSupport.h"
#include "values/ValueModelHelpers.h"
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

    /** The service makes the param anew, removing the one of that name first; its mirror. */
    juce::ValueTree publishParam (const juce::String& name, int key, const juce::var& value)
    {
        withdrawParam (name, false);
        section().appendChild (juce::ValueTree (IDs::param)
                                   .setProperty (IDs::name, name, nullptr)
                                   .setProperty (IDs::key, key, nullptr)
                                   .setProperty (IDs::value, value, nullptr),
                               nullptr);
        device.deliver();
        return mirrored (name);
    }

    void withdrawParam (const juce::String& name, bool deliver = true)
    {
        if (auto old = shared::ValueTreeHelpers::findParam (section(), name); old.isValid())
            section().removeChild (old, nullptr);

        if (deliver)
            device.deliver();
    }

    juce::ValueTree section() const { return device.getServiceSection (IDs::System); }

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
         false},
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
        const auto editAndCheck = [&] (const char* step)
        {
            SCOPED_TRACE (step);
            EXPECT_EQ (row.shows (*widget), row.shownAfter);

            if (row.edit == nullptr)
                return;

            history.clearUndoHistory();
            row.edit (*widget);
            EXPECT_EQ (published.atService ("Followed"), row.written);

            if (row.undoable)
            {
                EXPECT_TRUE (history.undo());
                EXPECT_FALSE (history.canUndo()) << "the drag took more than one UNDO step";
                EXPECT_EQ (published.atService ("Followed"), row.value);
            }
            else
            {
                EXPECT_FALSE (history.canUndo());
            }
        };

        published.publishModel (row.after);
        editAndCheck ("the model replaced under the param");

        // The service makes the param anew; the old node stays with nobody listening.
        const auto leftBehind = param[IDs::value];
        published.publishParam ("Followed", id, row.value);
        ASSERT_NE (published.mirrored ("Followed"), param);
        editAndCheck ("the param replaced");
        EXPECT_EQ (param[IDs::value], leftBehind) << "the removed node took the edit";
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
