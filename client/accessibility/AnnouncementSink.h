#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** Where the client's spoken announcements go; one of the client's services (ClientServices).
    Message thread. */
class AnnouncementSink
{
public:
    virtual ~AnnouncementSink() = default;

    /** Speaks the text with that priority. */
    virtual void announce (const juce::String& text, juce::AccessibilityHandler::AnnouncementPriority priority) = 0;

    /** The sink in force now (ClientServices). */
    static AnnouncementSink& get();

    /** JUCE's announcement to the screen reader. */
    static std::shared_ptr<AnnouncementSink> screenReader();
};
