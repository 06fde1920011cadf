/*
 * Keeps named AnnouncedRenderer instances in a map. start turns a failed construction into
 * HostCommandError, stop and stopAll end renderers by erasing them from the map, and describe
 * reports each renderer's announcement and client counts as JSON.
 */
#include "HostRenderers.h"

#include "HostReply.h"

#include <stdexcept>

namespace corvane::test
{
namespace
{
juce::String announcementText (const RendererHostAnnouncement& announcement)
{
    // The announcing and announced states return here. Failed, or any value outside the cases,
    // falls through to the text with the failure reason.
    switch (announcement.state())
    {
        case RendererHostAnnouncement::State::announcing:
            return "announcing";
        case RendererHostAnnouncement::State::announced:
            return "announced";
        case RendererHostAnnouncement::State::failed:
            break;
    }

    return "failed: " + juce::String (announcement.failure());
}
} // namespace

void HostRenderers::start (const juce::String& name, const juce::String& address, const juce::StringArray& layouts,
                           int active)
{
    // A duplicate name is rejected before any renderer is built.
    if (renderers.count (name) != 0)
        throw HostCommandError ("a renderer named " + name + " is running");

    std::vector<std::string> names;

    for (const auto& layout : layouts)
        names.push_back (layout.toStdString());

    try
    {
        // Arguments are converted to std::string for the renderer's constructor. The catch removes
        // any entry under the name, so the name stays free when construction throws.
        renderers[name] =
            std::make_unique<AnnouncedRenderer> (name.toStdString(), address.toStdString(), names, active);
    }
    catch (const std::exception& error)
    {
        renderers.erase (name);
        throw HostCommandError ("renderer " + name + " not started: " + error.what());
    }

    juce::Logger::writeToLog ("CorvaneServiceHost: renderer " + name + ".local serves on " + address + ":" +
                              juce::String (AnnouncedRenderer::rendererPort));
}

void HostRenderers::stop (const juce::String& name)
{
    // Erasing the entry destroys the renderer. Erasing nothing means the name is unknown.
    if (renderers.erase (name) == 0)
        throw HostCommandError ("no renderer is named " + name);

    juce::Logger::writeToLog ("CorvaneServiceHost: renderer " + name + ".local stopped");
}

void HostRenderers::stopAll()
{
    renderers.clear();
}

juce::var HostRenderers::describe() const
{
    juce::Array<juce::var> list;

    for (const auto& [name, renderer] : renderers)
    {
        // Client counts are read once, so "hellos" and "subscribed" come from the same snapshot.
        const auto clients = renderer->clients();
        auto* entry = new juce::DynamicObject();
        entry->setProperty ("name", name);
        entry->setProperty ("host", juce::String (renderer->getAnnouncement().hostName()));
        entry->setProperty ("address", juce::String (renderer->getAddress()));
        entry->setProperty ("port", AnnouncedRenderer::rendererPort);
        entry->setProperty ("announcement", announcementText (renderer->getAnnouncement()));
        entry->setProperty ("hellos", clients.hellos);
        entry->setProperty ("subscribed", clients.subscribed);
        list.add (juce::var (entry));
    }

    // The list comes out sorted by name because the map is ordered.
    return list;
}
} // namespace corvane::test
