#pragma once

#include "accessibility/AnnouncementSink.h"
#include "app/ClientServices.h"

#include <functional>

namespace corvane::test
{
/** Where the client's announcements go while it lives: to the function given, not to a screen
    reader. Message thread. */
class ScriptedAnnouncementSink : public AnnouncementSink
{
public:
    using Function = std::function<void (const juce::String&, juce::AccessibilityHandler::AnnouncementPriority)>;

    explicit ScriptedAnnouncementSink (Function sink);

    void announce (const juce::String& text, juce::AccessibilityHandler::AnnouncementPriority priority) override
    {
        sink (text, priority);
    }

private:
    Function sink;
    ClientServices::Scope inForce;

    JUCE_DECLARE_NON_COPYABLE (ScriptedAnnouncementSink)
};
} // namespace corvane::test
