#include "ProfileOverwriteDialogueComponent.h"

#include "lookandfeel/BinaryData.h"
#include "lookandfeel/VexReadableColours.h"

namespace
{
constexpr int scrollBarInset = 13;
const juce::Colour fieldBackground{0xff1c1c1c};
} // namespace

ProfileOverwriteDialogueComponent::ProfileOverwriteDialogueComponent (
    const juce::ValueTree& profiles, std::shared_ptr<shared::ValueModelService> service,
    const juce::String& initialName)
    : profilesList ("Profiles List")
    , nameHeading ("newProfileNameLabel", "NAME NEW PROFILE")
    , listHeading ("profileSelectorLabel", "SELECT PROFILE TO OVERWRITE")
    , nameFilter (profiles, std::move (service))
    , listModel (profiles)
{
    profilesList.setModel (&listModel);
    profilesList.setRowHeight (30);
    listModel.onSelectionChanged = [this] (int) { updateFilledDetailsState(); };
    listModel.onScrolled = [this] { placeScrollBar(); };
    nameField.onTextChange = [this] { updateFilledDetailsState(); };

    if (auto svg = juce::XmlDocument::parse (
            juce::String::createStringFromData (BinaryData::HorizontalArrow_svg, BinaryData::HorizontalArrow_svgSize)))
        arrow = juce::Drawable::createFromSVG (*svg);

    if (arrow != nullptr)
        addAndMakeVisible (*arrow);

    nameField.setJustification (juce::Justification::centred);
    nameField.setColour (juce::TextEditor::outlineColourId, juce::Colours::white.withAlpha (0.0f));
    nameField.setColour (juce::TextEditor::backgroundColourId, fieldBackground);
    nameField.setInputFilter (&nameFilter, false);
    nameField.setText (nameFilter.filterNewText (nameField, initialName.toUpperCase()), true);

    addAndMakeVisible (nameField);
    addAndMakeVisible (profilesList);

    // Small captions in a secondary grey: semibold, so that their strokes show that grey.
    for (auto* heading : {&nameHeading, &listHeading})
        heading->setFont (heading->getFont().withTypefaceStyle ("SemiBold"));

    nameHeading.attachToComponent (&nameField, false);
    listHeading.attachToComponent (&profilesList, false);
    addAndMakeVisible (nameHeading);
    addAndMakeVisible (listHeading);

    lookAndFeelChanged();
}

ProfileOverwriteDialogueComponent::~ProfileOverwriteDialogueComponent()
{
    profilesList.setModel (nullptr);
}

juce::String ProfileOverwriteDialogueComponent::getConfirmationText (const juce::String& selectedName,
                                                                     const juce::String& importedName)
{
    return " Once completed this operation cannot be undone. Are you sure you want to overwrite '" + selectedName +
           "' with '" + importedName + "'?";
}

bool ProfileOverwriteDialogueComponent::getDetails (int& key, juce::String& selectedName, juce::String& newName)
{
    if (!detailsFilled)
        return false;

    key = listModel.getSelectedProfileKey();
    selectedName = listModel.getNameForRow (profilesList.getSelectedRow (0));
    newName = nameField.getText();
    return true;
}

void ProfileOverwriteDialogueComponent::updateFilledDetailsState()
{
    // A selected row counts only while it shows a listed profile.
    const auto filled = nameField.getText().isNotEmpty() && listModel.hasRow (profilesList.getSelectedRow (0));

    if (filled == detailsFilled)
        return;

    // Stored before the callback runs, so that a callback asking the component sees the new value.
    detailsFilled = filled;

    if (onDetailsFilledChanged)
        onDetailsFilledChanged (filled);
}

void ProfileOverwriteDialogueComponent::visibilityChanged()
{
    profilesList.updateContent();
    resized();
}

void ProfileOverwriteDialogueComponent::lookAndFeelChanged()
{
    const auto wanted = findColour (juce::Slider::textBoxTextColourId);

    if (arrow != nullptr && arrow->replaceColour (arrowColour, wanted))
        arrowColour = wanted;

    nameField.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    nameField.applyColourToAllText (juce::Colours::white);

    // The headings name the field and the list beside them: row captions in the order of text,
    // the secondary grey on the alert of either theme, whose small strokes still read.
    const auto caption = VEX::getRowCaptionColourOn (findColour (juce::AlertWindow::backgroundColourId));

    for (auto* heading : {&nameHeading, &listHeading})
        heading->setColour (juce::Label::textColourId, caption);

    repaint();
}

void ProfileOverwriteDialogueComponent::resized()
{
    // The name field on the left, the list on the right, 30 pixels from the sides and 20 from the
    // top and bottom, the arrow centred between them; the headings sit above the two.
    const auto area = getLocalBounds();
    const auto w = juce::jmax (area.getWidth() - 60, 0);
    const auto h = juce::jmax (area.getHeight() - 40, 0);
    const auto c = (int) (0.4 * w);
    const auto listWidth = juce::jmin (w, c);
    profilesList.setBounds (area.getX() + 30 + w - listWidth, area.getY() + 20, listWidth, h);

    const auto fieldWidth = juce::jmin (w - listWidth, c);
    nameField.setBounds (area.getX() + 30 + (fieldWidth - c) / 2, area.getY() + 20 + (h - 40) / 2, c, 40);

    if (arrow != nullptr)
    {
        // At its natural size, which the transform keeps.
        const auto size = arrow->getDrawableBounds().getSmallestIntegerContainer();
        const juce::Rectangle<int> place (
            area.getX() + 30 + fieldWidth + (w - listWidth - fieldWidth - size.getWidth()) / 2,
            area.getY() + 20 + (h - size.getHeight()) / 2, size.getWidth(), size.getHeight());
        arrow->setTransformToFit (place.toFloat(), juce::RectanglePlacement::centred);
    }

    placeScrollBar();
}

void ProfileOverwriteDialogueComponent::placeScrollBar()
{
    // Inset from where the list box puts it, so that it clears the list's rounded corners. The
    // list places its scroll bar again on every layout, so the inset is applied to that.
    auto& bar = profilesList.getVerticalScrollBar();
    auto* viewport = profilesList.getViewport();

    if (viewport == nullptr)
        return;

    const auto placed = juce::Rectangle<int> (viewport->getWidth() - viewport->getScrollBarThickness(), 0,
                                              viewport->getScrollBarThickness(), viewport->getHeight());
    bar.setBounds (placed.getX() - scrollBarInset, placed.getY() + scrollBarInset, placed.getWidth(),
                   juce::jmax (0, placed.getHeight() - 2 * scrollBarInset));
}
