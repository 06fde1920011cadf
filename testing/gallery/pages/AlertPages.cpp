// Alert boxes with one and three buttons and a text field, and text editors inside and outside an
// alert.

#include "GalleryGrid.h"
#include "GalleryPage.h"
#include "windows/VexaAlertWindow.h"

namespace corvane::gallery
{
namespace
{
/** An alert laid out as the client lays alerts out (text block on top, then the text field, then
    full-width buttons stacked), shown modally inside the page: the client's alert draws itself
    only while it is the foremost modal component. */
class AlertPage : public juce::Component
{
public:
    AlertPage (const juce::String& message, const juce::StringArray& buttons, const juce::String& editorText)
        : alert ("SAVE PROFILE", message, 0)
    {
        for (int i = 0; i < buttons.size(); ++i)
            alert.addButton (buttons[i], i + 1 == buttons.size() ? 0 : i + 1);

        if (editorText.isNotEmpty())
            alert.addTextEditor ("txtEditor", editorText);

        addAndMakeVisible (alert);
        alert.setBounds (0, 0, alertWidth, 100);
        alert.updateAndGetTextLayout();

        auto y = (int) alert.textHeight + 10;

        if (auto* editor = alert.getTextEditor ("txtEditor"))
        {
            editor->setBounds ((alertWidth - 300) / 2, y, 300, 34);
            y += 50;
        }

        for (auto* child : alert.getChildren())
        {
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
            {
                button->getProperties().set ("style", 1);
                button->setBounds ((alertWidth - 300) / 2, y, 300, 40);
                y += 50;
            }
        }

        alert.setSize (alertWidth, y + 20);
        setSize (alertWidth, y + 20);
        alert.enterModalState (false);
    }

    ~AlertPage() override { alert.exitModalState (0); }

    VexaAlertWindow& getAlert() { return alert; }

private:
    static constexpr int alertWidth = 420;
    VexaAlertWindow alert;
};

std::unique_ptr<juce::Component> createOneButtonAlert()
{
    return std::make_unique<AlertPage> ("The profile was saved.", juce::StringArray{"OK"}, juce::String());
}

std::unique_ptr<juce::Component> createThreeButtonAlert()
{
    return std::make_unique<AlertPage> ("Enter a name for the new profile.",
                                        juce::StringArray{"SAVE", "SAVE AS NEW", "CANCEL"}, "NEW PROFILE");
}

/** Text editors as JUCE draws them elsewhere, beside an alert with its own text field. */
class TextEditorPage : public juce::Component
{
public:
    TextEditorPage()
        : alertPage ("Editors inside an alert are framed with rounded corners.", juce::StringArray{"OK"},
                     "INSIDE AN ALERT")
    {
        plain.setText ("OUTSIDE AN ALERT");
        disabled.setText ("DISABLED");
        disabled.setEnabled (false);
        addAndMakeVisible (plain);
        addAndMakeVisible (disabled);
        addAndMakeVisible (alertPage);
        setSize (240 + alertPage.getWidth(), juce::jmax (120, alertPage.getHeight()));
    }

    void paint (juce::Graphics& g) override { g.fillAll (findColour (juce::ResizableWindow::backgroundColourId)); }

    void resized() override
    {
        plain.setBounds (10, 10, 220, 30);
        disabled.setBounds (10, 50, 220, 30);
        alertPage.setTopLeftPosition (240, 0);
    }

private:
    juce::TextEditor plain, disabled;
    AlertPage alertPage;
};

const GalleryPageRegistration oneButton ("alert-one-button", createOneButtonAlert);
const GalleryPageRegistration threeButtons ("alert-three-buttons-text-field", createThreeButtonAlert);
const GalleryPageRegistration editors ("text-editors", [] { return std::make_unique<TextEditorPage>(); });
} // namespace
} // namespace corvane::gallery
