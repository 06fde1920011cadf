// The profile dialogues as the client's alert manager builds them: the naming alert of a profile
// import, the overwrite dialogue with a profile and a name chosen, the confirmation and the
// export error.

#include "GalleryGrid.h"
#include "GalleryPage.h"
#include "model/IDs.h"
#include "speakerprofiles/ProfileImportDialogueManager.h"
#include "speakerprofiles/ProfileOverwriteDialogueComponent.h"
#include "windows/AlertWindowManager.h"

namespace corvane::gallery
{
namespace
{
namespace IDs = shared::IDs;
using Buttons = std::vector<VexaAlertWindow::ButtonDetails>;

juce::ValueTree createProfiles()
{
    juce::ValueTree profiles (IDs::Profiles);
    const char* names[] = {"NEARFIELD", "MIX ROOM", "HOME"};

    for (int i = 0; i < (int) std::size (names); ++i)
    {
        juce::ValueTree slot (IDs::Profile);
        slot.setProperty (IDs::index, i, nullptr);
        slot.appendChild (juce::ValueTree (IDs::param)
                              .setProperty (IDs::name, IDs::ProfileName, nullptr)
                              .setProperty (IDs::value, names[i], nullptr),
                          nullptr);
        slot.appendChild (juce::ValueTree (IDs::param)
                              .setProperty (IDs::name, IDs::ProfileIndex, nullptr)
                              .setProperty (IDs::value, i, nullptr),
                          nullptr);
        profiles.appendChild (slot, nullptr);
    }

    return profiles;
}

/** One alert built and laid out by an alert manager of its own, drawn in place. The client's
    alert draws its box only while it is the foremost modal window, which a page is not, so this
    cell draws the box beneath the alert's controls. */
class ManagedAlert : public juce::Component
{
public:
    ManagedAlert (const juce::String& title, const juce::String& message, const Buttons& buttons,
                  const juce::String& editorText = {}, juce::Component* custom = nullptr)
    {
        manager.allocateNewAlertWindow (title, message, buttons, nullptr, editorText, custom);
        alert = manager.getCurrentAlert();
        alert->setTopLeftPosition (0, 0);
        alert->setOpaque (false); // the box is drawn by this cell, beneath it
        addAndMakeVisible (alert);
        setSize (alert->getWidth(), alert->getHeight());
    }

    ~ManagedAlert() override { removeChildComponent (alert); }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (findColour (juce::ResizableWindow::backgroundColourId));
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (alert->getBounds());
        g.setOrigin (alert->getPosition());
        juce::TextLayout unused; // the client's look-and-feel lays out the client alert's text itself
        alert->getLookAndFeel().drawAlertBox (g, *alert, alert->getLocalBounds(), unused);
    }

private:
    AlertWindowManager manager;
    VexaAlertWindow* alert = nullptr;
};

class ProfileDialogsPage : public juce::Component
{
public:
    ProfileDialogsPage()
        : overwrite (createProfiles(), nullptr, "Studio B")
    {
        overwrite.setSize (750, 500);

        std::unique_ptr<ManagedAlert> alerts[] = {
            std::make_unique<ManagedAlert> (
                "NAME PROFILE", "",
                Buttons{{"CREATE NEW PROFILE", true}, {"OVERWRITE EXISTING PROFILE", true}, {"CANCEL", true}},
                "STUDIO B"),
            std::make_unique<ManagedAlert> ("OVERWRITE PROFILE?", "", Buttons{{"OK", true}, {"CANCEL", true}}, "",
                                            &overwrite),
            std::make_unique<ManagedAlert> (
                "CONFIRM", ProfileOverwriteDialogueComponent::getConfirmationText ("MIX ROOM", "STUDIO B"),
                Buttons{{"BACK", true}, {"CONFIRM", true}, {"CANCEL", true}}),
            std::make_unique<ManagedAlert> ("Export Error", "No active profile found.", Buttons{{"OKAY", true}}),
        };

        // A profile and a name chosen: the alert's first button is enabled.
        if (auto* list = findList())
            list->selectRow (1);

        int width = 0, height = 0;

        for (auto& alert : alerts)
        {
            width = juce::jmax (width, alert->getWidth());
            height = juce::jmax (height, alert->getHeight());
        }

        grid = std::make_unique<GalleryGrid> (2, width, height + GalleryGrid::captionHeight);
        const char* captions[] = {"naming", "overwrite, row and name chosen", "confirmation", "export error"};

        for (size_t i = 0; i < std::size (alerts); ++i)
            grid->add (std::move (alerts[i]), captions[i]);

        grid->fitToContent();
        addAndMakeVisible (*grid);
        setSize (grid->getWidth(), grid->getHeight());
    }

private:
    juce::ListBox* findList()
    {
        for (auto* child : overwrite.getChildren())
            if (auto* list = dynamic_cast<juce::ListBox*> (child))
                return list;

        return nullptr;
    }

    ProfileOverwriteDialogueComponent overwrite;
    std::unique_ptr<GalleryGrid> grid;
};

const GalleryPageRegistration profileDialogs ("profile dialogs", [] { return std::make_unique<ProfileDialogsPage>(); });
} // namespace
} // namespace corvane::gallery
