// The input driver on a plain window with a button, a slider and a text field: input goes
// through the window's peer, so hit-testing, focus, drags and modifiers act as for a user.

#include "testing/MessagePump.h"
#include "testing/XErrorTolerance.h"
#include "testing/gui/InputDriver.h"

#include <gtest/gtest.h>

namespace
{
using corvane::test::InputDriver;

/** Records the modifiers and buttons of every press it hears. */
struct PressRecorder : juce::MouseListener
{
    void mouseDown (const juce::MouseEvent& e) override { presses.add (e.mods); }
    juce::Array<juce::ModifierKeys> presses;
};

class PlainWindow : public juce::Component
{
public:
    PlainWindow()
    {
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        slider.setRange (0.0, 100.0, 1.0);
        slider.setValue (50.0);

        for (auto* c : std::initializer_list<juce::Component*>{&button, &slider, &field})
            addAndMakeVisible (c);

        button.onClick = [this] { ++clicks; };
        button.addMouseListener (&recorder, false);
        setBounds (100, 100, 400, 200);
        button.setBounds (10, 10, 100, 30);
        slider.setBounds (10, 60, 300, 30);
        field.setBounds (10, 110, 300, 30);
    }

    juce::TextButton button{"OK"};
    juce::Slider slider;
    juce::TextEditor field;
    PressRecorder recorder;
    int clicks = 0;
};

TEST (InputDriver, DrivesAButtonASliderAndATextFieldThroughThePeer)
{
    // Xlib errors are tolerated once JUCE's X connection is up, before the first window.
    juce::Desktop::getInstance().getDisplays();
    corvane::test::tolerateXErrors();

    PlainWindow window;
    window.addToDesktop (0);
    window.setVisible (true);
    ASSERT_NE (window.getPeer(), nullptr);
    corvane::test::pumpFor (50);

    InputDriver input (window);

    // A click clicks; a click outside the button does not.
    input.click (window.button);
    EXPECT_EQ (window.clicks, 1);
    input.click (window, {350.0f, 20.0f});
    EXPECT_EQ (window.clicks, 1);

    // Modifiers and the right button arrive with the press.
    input.click (window.button, juce::ModifierKeys::shiftModifier);
    input.rightClick (window.button, juce::ModifierKeys::ctrlModifier);
    ASSERT_EQ (window.recorder.presses.size(), 3);
    EXPECT_TRUE (window.recorder.presses[1].isShiftDown());
    EXPECT_TRUE (window.recorder.presses[1].isLeftButtonDown());
    EXPECT_TRUE (window.recorder.presses[2].isRightButtonDown());
    EXPECT_TRUE (window.recorder.presses[2].isCtrlDown());
    EXPECT_TRUE (window.recorder.presses[2].isPopupMenu());

    // A drag along the slider moves it; the wheel moves it further.
    auto& slider = window.slider;
    const auto y = (float) slider.getHeight() / 2.0f;
    input.drag (slider, {(float) slider.getWidth() / 2.0f, y}, {(float) slider.getWidth() - 2.0f, y});
    const auto dragged = slider.getValue();
    EXPECT_GT (dragged, 90.0);
    input.wheel (slider, InputDriver::centreOf (slider), -1.0f);
    EXPECT_LT (slider.getValue(), dragged);

    // A click gives the text field the focus; keys type, and keys with modifiers act.
    input.click (window.field);
    EXPECT_TRUE (window.field.hasKeyboardFocus (true));
    input.type ("abc");
    EXPECT_EQ (window.field.getText(), "abc");
    EXPECT_TRUE (input.keyPress (juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 0)));
    input.type ("x");
    EXPECT_EQ (window.field.getText(), "x");
    EXPECT_TRUE (input.keyPress (juce::KeyPress (juce::KeyPress::backspaceKey)));
    EXPECT_EQ (window.field.getText(), "");
}
} // namespace
