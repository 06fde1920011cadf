// The service's alert that is showing (the modal alert window), answered as a user would:
//   alert                     -> {"title", "message", "buttons": [texts in order]}
//   alert-press <button text> presses that button (the rest of the line is the text)
//   alert-escape              presses Escape on it
//   alert-close               its window's close button
// Each answers "error no alert is showing" when none is (there is none without a display). A
// press is delivered through the message loop, as a click is: wait for its effect.

#include "HostCommandTable.h"
#include "UI/VexaAlertWindow.h"

namespace corvane::test
{
namespace
{
juce::Array<juce::Button*> buttonsOf (juce::AlertWindow& alert)
{
    juce::Array<juce::Button*> buttons;

    for (auto* child : alert.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child))
            buttons.add (button);

    return buttons;
}

const HostCommandTable::Registration alert{
    {"alert", "", 0, 0,
     [] (HostContext& context, const HostArguments&)
     {
         auto& window = context.showingAlert();
         auto* description = new juce::DynamicObject();
         juce::Array<juce::var> buttons;

         for (auto* button : buttonsOf (window))
             buttons.add (button->getButtonText());

         const auto* vexaAlert = dynamic_cast<VexaAlertWindow*> (&window);
         description->setProperty ("title", window.getName());
         description->setProperty ("message", vexaAlert != nullptr ? vexaAlert->getMessageText() : juce::String());
         description->setProperty ("buttons", buttons);
         return HostReply::json (description);
     }}};

HostReply pressButton (HostContext& context, const HostArguments& arguments)
{
    const auto text = arguments.rest (0);

    for (auto* button : buttonsOf (context.showingAlert()))
    {
        if (button->getButtonText() == text)
        {
            button->triggerClick();
            return HostReply::ok();
        }
    }

    throw HostCommandError ("the alert has no button " + text);
}

const HostCommandTable::Registration alertPress{{"alert-press", "<button text>", 1, -1, pressButton}};

const HostCommandTable::Registration alertEscape{
    {"alert-escape", "", 0, 0,
     [] (HostContext& context, const HostArguments&)
     {
         static_cast<juce::Component&> (context.showingAlert()).keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
         return HostReply::ok();
     }}};

const HostCommandTable::Registration alertClose{
    {"alert-close", "", 0, 0,
     [] (HostContext& context, const HostArguments&)
     {
         static_cast<juce::Component&> (context.showingAlert()).userTriedToCloseWindow();
         return HostReply::ok();
     }}};
} // namespace
} // namespace corvane::test
