/*
 * Supplies where announcements go: get returns the sink the ClientServices in force holds, and
 * screenReader makes the one that passes text straight to JUCE's accessibility announcement.
 */
#include "AnnouncementSink.h"

#include "app/ClientServices.h"

namespace
{
class ScreenReaderSink : public AnnouncementSink
{
public:
    void announce (const juce::String& text, juce::AccessibilityHandler::AnnouncementPriority priority) override
    {
        juce::AccessibilityHandler::postAnnouncement (text, priority);
    }
};
} // namespace

AnnouncementSink& AnnouncementSink::get()
{
    return *ClientServices::current().announcementSink;
}

std::shared_ptr<AnnouncementSink> AnnouncementSink::screenReader()
{
    return std::make_shared<ScreenReaderSink>();
}
