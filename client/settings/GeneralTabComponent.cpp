/*
 * Builds a settings page of four sections, each a child component holding a title and its rows,
 * and binds their controls to parameters looked up in the device trees passed to setModel. The
 * monitoring section is shown from the start; the function, headphone and clock sections start
 * hidden and are shown only once setModel or updateClockSources finds what they need. resized
 * splits the page into a left column and a right column, and each layOut method then places one
 * section's rows inside that section's bounds. Clock rows are rebuilt on the message loop whenever
 * a source's availability changes, and the current-source model keeps the radio buttons and status
 * indicators in step.
 */
#include "GeneralTabComponent.h"

#include "SettingsPageStyle.h"
#include "lookandfeel/VexPalette.h"
#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"

namespace
{
namespace IDs = shared::IDs;
using shared::ValueTreeHelpers::findParam;
using shared::ValueTreeHelpers::getChildOfType;

/** (int) of a single-precision product, as the layout rounds. */
int proportion (int length, float factor)
{
    // Multiplies in float and truncates toward zero: 999 at 0.5f gives 499.5, which becomes 499.
    return (int) ((float) length * factor);
}

// Clamps the requested height to between 0 and what is left. A negative height takes nothing, and
// an oversized one takes the rest and leaves the area empty: asking 60 from a 40-high area returns
// all 40.
juce::Rectangle<int> takeTop (juce::Rectangle<int>& area, int height)
{
    return area.removeFromTop (juce::jmin (juce::jmax (height, 0), area.getHeight()));
}
} // namespace

// Names for the first two headphone rows only; a router with more children gets rows with empty
// names.
const juce::StringArray GeneralTabComponent::headphoneNames{"HP1", "HP2"};

GeneralTabComponent::HPSource::HPSource (const juce::String& name)
    : label (name, name)
{
    SettingsPageStyle::makeItemLabel (label);
    // Tagged with the page's combo style property, as modeCombo is in the page constructor.
    combo.getProperties().set ("style", SettingsPageStyle::comboStyle);
    combo.setTitle (label.getText());
}

GeneralTabComponent::ClockSource::ClockSource (const juce::String& name)
    : label (name, name)
    , radioButton (name)
    , statusIndicator (name)
{
    SettingsPageStyle::makeItemLabel (label);
    radioButton.setClickingTogglesState (true);
    // Every row's button uses the same group id under clockSourceSection, so switching one on
    // switches the others off.
    radioButton.setRadioGroupId (1234, juce::dontSendNotification);
    // Starts off; updateClockSources and selectClockSource turn on the current source's button
    // without notification.
    radioButton.setToggleState (false, juce::dontSendNotification);
    radioButton.setTitle (label.getText());
}

GeneralTabComponent::GeneralTabComponent()
    : juce::Component ("General Tab")
{

    for (auto* title : {&monitoringTitle, &headphonesTitle, &functionTitle, &clockSourceTitle})
        SettingsPageStyle::makeTitle (*title);

    for (auto* label : {&dimLabel, &crossoverAttenuationLabel, &referenceLevelLabel, &globalDelayLabel, &modeLabel})
        SettingsPageStyle::makeItemLabel (*label);

    modeCombo.getProperties().set ("style", SettingsPageStyle::comboStyle);

    for (auto* child :
         std::initializer_list<juce::Component*>{&monitoringTitle, &dimLabel, &dimSlider, &crossoverAttenuationLabel,
                                                 &crossoverAttenuationSlider, &globalDelayLabel, &globalDelaySlider})
        monitoringSection.addAndMakeVisible (child);

    // The reference-level row is added hidden; setModel shows it only when the system tree has a
    // referenceVolume parameter, and layOutMonitoring skips it while it is hidden.
    monitoringSection.addChildComponent (referenceLevelLabel);
    monitoringSection.addChildComponent (referenceLevelSlider);

    functionSection.addAndMakeVisible (functionTitle);
    functionSection.addAndMakeVisible (modeLabel);
    functionSection.addAndMakeVisible (modeCombo);
    headphonesSection.addAndMakeVisible (headphonesTitle);
    clockSourceSection.addAndMakeVisible (clockSourceTitle);

    addAndMakeVisible (monitoringSection);
    // These three stay hidden until their parameters are found, so a device lacking them shows the
    // monitoring section alone.
    addChildComponent (functionSection);
    addChildComponent (headphonesSection);
    addChildComponent (clockSourceSection);

    setupAccessibility();
}

GeneralTabComponent::~GeneralTabComponent() = default;

void GeneralTabComponent::setupAccessibility()
{
    // Each section becomes a titled focus container, so keyboard and accessibility navigation
    // treat it as one group.
    setTitle ("General");
    setFocusContainerType (FocusContainerType::focusContainer);

    const std::pair<juce::Component*, const char*> sections[] = {{&monitoringSection, "Monitoring Preferences"},
                                                                 {&headphonesSection, "Headphone Outputs"},
                                                                 {&functionSection, "Function Button"},
                                                                 {&clockSourceSection, "Clock Source"}};

    for (const auto& [section, title] : sections)
    {
        section->setTitle (title);
        section->setFocusContainerType (FocusContainerType::focusContainer);
    }

    dimSlider.setTitle ("Dim Level");
    crossoverAttenuationSlider.setTitle ("Crossover Attenuation");
    referenceLevelSlider.setTitle ("Reference Volume");
    globalDelaySlider.setTitle ("Global Delay");
    modeCombo.setTitle ("Mode");

    // The order puts function before headphones, matching the right column's top-to-bottom
    // placement in resized rather than the order the sections were created.
    monitoringSection.setExplicitFocusOrder (1);
    functionSection.setExplicitFocusOrder (2);
    headphonesSection.setExplicitFocusOrder (3);
    clockSourceSection.setExplicitFocusOrder (4);
    setWantsKeyboardFocus (true);
}

void GeneralTabComponent::setModel (juce::ValueTree outputs, juce::ValueTree routers, juce::ValueTree system,
                                    juce::ValueTree roomCorrection, std::shared_ptr<shared::ValueModelService> service)
{
    // Kept because updateClockSources, when called later from availability notifications, builds
    // its models with this service.
    valueModelService = service;
    systemTree = system;

    // The master output is the child of outputs whose index is 0; dim and global delay are read
    // from it, crossover attenuation from the room-correction tree.
    const auto master = outputs.getChildWithProperty (IDs::index, 0);

    if (auto dim = findParam (master, IDs::dimAtten); dim.isValid())
        dimSlider.setParameter (dim, service, nullptr);

    if (auto delay = findParam (master, IDs::delay); delay.isValid())
        globalDelaySlider.setParameter (delay, service, nullptr);

    if (auto attenuation = findParam (roomCorrection, IDs::crossoverAtten); attenuation.isValid())
        crossoverAttenuationSlider.setParameter (attenuation, service, nullptr);

    const auto outputRouter = routers.getChildWithProperty (IDs::name, IDs::OutputRouter);
    const auto headphoneRouter = outputRouter.getChildWithProperty (IDs::name, IDs::HeadphoneRouter);

    // Detaches and destroys the rows of any earlier call before building one row per child of the
    // HeadphoneRouter found under the OutputRouter.
    for (auto& source : hpSources)
    {
        headphonesSection.removeChildComponent (&source->label);
        headphonesSection.removeChildComponent (&source->combo);
    }

    hpSources.clear();

    for (int i = 0; i < headphoneRouter.getNumChildren(); ++i)
    {
        // Row i takes headphoneNames[i]; a third child gets an empty name.
        auto source = std::make_unique<HPSource> (i < headphoneNames.size() ? headphoneNames[i] : juce::String());
        source->combo.setParameter (headphoneRouter.getChild (i), service);
        headphonesSection.addAndMakeVisible (source->label);
        headphonesSection.addAndMakeVisible (source->combo);
        hpSources.push_back (std::move (source));
        // The section is shown once it has a row; with no router children it keeps its previous
        // visibility.
        headphonesSection.setVisible (true);
    }

    if (auto reference = findParam (systemTree, IDs::referenceVolume); reference.isValid())
    {
        referenceLevelSlider.setParameter (reference, service, nullptr);
        referenceLevelSlider.setVisible (true);
        referenceLevelLabel.setVisible (true);
    }

    if (auto mode = findParam (systemTree, IDs::surndFnKeyMode); mode.isValid())
    {
        modeCombo.setParameter (mode, service);
        functionSection.setVisible (true);
    }

    // The current-source model, read from the ClockSources tree, supplies both the selectable
    // values and names (its value model) and the selection. The rows are built first, so
    // selectClockSource can mark the current row at once.
    if (const auto clockSourcesTree = getChildOfType (systemTree, IDs::ClockSources); clockSourcesTree.isValid())
    {
        currentClockSourceModel =
            shared::ParameterModel<int>::createFromValueTree (clockSourcesTree, IDs::currentClockSource, service);
        updateClockSources (clockSourcesTree, currentClockSourceModel->getValueModel());
        currentClockSourceModel->onChange = [this] (int value) { selectClockSource (value); };
        selectClockSource (currentClockSourceModel->currentValue);
    }

    // Colours, then bounds, for the rows and sections just added.
    SettingsPageStyle::refreshColours (*this);
    resized();
}

void GeneralTabComponent::updateClockSources (const juce::ValueTree& clockSourcesTree,
                                              std::shared_ptr<shared::ValueModel> valueModel)
{
    // Every row and availability model from the previous build is removed and destroyed before the
    // rebuild.
    for (auto& [value, row] : clockSources)
        for (auto* part :
             std::initializer_list<juce::Component*>{&row->label, &row->radioButton, &row->statusIndicator})
            clockSourceSection.removeChildComponent (part);

    clockSources.clear();
    clockAvailabilityModels.clear();

    // A null value model, or values or names that are not arrays, leaves no rows; the section with
    // its title is still shown below.
    const auto* values = valueModel != nullptr ? valueModel->values.getArray() : nullptr;
    const auto* names = valueModel != nullptr ? valueModel->names.getArray() : nullptr;

    if (values != nullptr && names != nullptr)
    {
        for (int i = 0; i < values->size(); ++i)
        {
            const auto& entry = values->getReference (i);

            // Only numeric or boolean entries are used; strings, arrays and void entries are
            // skipped.
            if (!entry.isInt() && !entry.isInt64() && !entry.isDouble() && !entry.isBool())
                continue;

            // A double entry is truncated, so 2.7 becomes 2; the source is then the ClockSources
            // child whose index equals that value.
            const auto value = (int) entry;
            // Names pair with values by position, and a value past the end of names gets an empty
            // label.
            const auto name = i < names->size() ? names->getReference (i).toString() : juce::String();
            const auto source = clockSourcesTree.getChildWithProperty (IDs::index, value);

            if (!source.isValid())
                continue;

            // An availability model is made for every source found, even an unavailable one, so a
            // source that becomes available triggers a rebuild; sources whose availability is 0
            // get no row.
            auto& availability = clockAvailabilityModels[value];
            availability =
                shared::ParameterModel<int>::createFromValueTree (source, IDs::clockAvailable, valueModelService);
            // The rows are rebuilt outside this notification: the rebuild deletes the model that
            // is notifying.
            availability->onChange = [this, tree = clockSourcesTree, valueModel] (int)
            { scheduleClockSourcesUpdate (tree, valueModel); };

            if (availability->currentValue == 0)
                continue;

            auto row = std::make_unique<ClockSource> (name);
            clockSourceSection.addAndMakeVisible (row->label);
            clockSourceSection.addAndMakeVisible (row->radioButton);
            clockSourceSection.addChildComponent (row->statusIndicator);
            // Clicking asks the current-source model to take this row's value, with notification.
            row->radioButton.onClick = [this, value]
            {
                if (currentClockSourceModel != nullptr)
                    currentClockSourceModel->setValue (value, shared::ParameterModelBase::notifyOnChange);
            };

            // The status indicator is bound only when the source has a clockStatus parameter; it
            // was added hidden, and selectClockSource shows it for the selected row.
            if (auto status = findParam (source, IDs::clockStatus); status.isValid())
                row->statusIndicator.setParameter (status, valueModelService);

            // The map is keyed by value, so a duplicate value replaces the earlier row, and rows
            // are laid out in ascending value rather than in the value model's order.
            clockSources[value] = std::move (row);
        }
    }

    // New buttons start off, so the current source's button is switched on here without notifying.
    if (currentClockSourceModel != nullptr)
        if (auto found = clockSources.find (currentClockSourceModel->currentValue); found != clockSources.end())
            found->second->radioButton.setToggleState (true, juce::dontSendNotification);

    // Shown even when no source is available, leaving just the title.
    clockSourceSection.setVisible (true);
    SettingsPageStyle::refreshColours (clockSourceSection);
    layOutClockSources();
}

void GeneralTabComponent::scheduleClockSourcesUpdate (const juce::ValueTree& clockSourcesTree,
                                                      std::shared_ptr<shared::ValueModel> valueModel)
{
    // Coalesces bursts: while one rebuild is queued, further changes add nothing, and the tree and
    // value model of the first change are the ones used.
    if (clockSourcesUpdatePending)
        return;

    clockSourcesUpdatePending = true;
    juce::MessageManager::callAsync (
        [page = juce::WeakReference<GeneralTabComponent> (this), tree = clockSourcesTree, valueModel]
        {
            if (auto* p = page.get())
            {
                // The flag clears before the rebuild, so a change during the rebuild queues
                // another one; the weak reference drops the call if the page has been deleted.
                p->clockSourcesUpdatePending = false;
                p->updateClockSources (tree, valueModel);
            }
        });
}

void GeneralTabComponent::selectClockSource (int value)
{
    for (auto& [key, row] : clockSources)
    {
        // Only the row matching value stays on, e.g. selecting 2 switches off the rows keyed 0 and
        // 1.
        row->radioButton.setToggleState (key == value, juce::dontSendNotification);

        // The row keyed 0 never has its indicator changed here; every other row shows its
        // indicator only while selected.
        if (key != 0)
            row->statusIndicator.setVisible (key == value);
    }
}

void GeneralTabComponent::paint (juce::Graphics& g)
{
    g.fillAll (SettingsPageStyle::getPageBackground (*this));
    g.setColour (findColour (juce::ResizableWindow::backgroundColourId));
    // A 2-px divider centred on the monitoring column's edge, in the window background colour; at
    // width 1000 it spans x 459 to 461.
    g.fillRect ((float) proportionOfWidth (0.46f) - 1.0f, 0.0f, 2.0f, (float) getHeight());

    // A 2-px rule along the bottom of each visible upper section separates it from the section
    // below.
    for (auto* section : {&functionSection, &headphonesSection})
        if (section->isVisible())
            g.fillRect ((float) section->getX(), (float) section->getBottom() - 1.0f, (float) section->getWidth(),
                        2.0f);
}

void GeneralTabComponent::resized()
{
    auto area = getLocalBounds();
    // On a 1000×800 page, monitoring gets the left 460 px. The right column starts 50 px past it
    // and is 440 wide, leaving 50 px on each side.
    const auto monitoringWidth = juce::jmin (area.getWidth(), proportion (area.getWidth(), 0.46f));
    monitoringSection.setBounds (area.removeFromLeft (monitoringWidth));

    auto column =
        juce::Rectangle<int> (monitoringWidth + 50, 0, juce::jmax (0, getWidth() - monitoringWidth - 100), getHeight());
    // Function takes 27% of the page height (216 of 800), headphones half of the remainder (292)
    // and clock the rest (292). Hidden sections get bounds too, so positions do not depend on
    // which sections exist.
    functionSection.setBounds (takeTop (column, proportion (getHeight(), 0.27f)));
    headphonesArea = takeTop (column, proportion (column.getHeight(), 0.5f));
    headphonesSection.setBounds (headphonesArea);
    clockSourceSection.setBounds (column);

    layOutMonitoring();
    layOutFunction();
    layOutHeadphones();
    layOutClockSources();
}

void GeneralTabComponent::layOutMonitoring()
{
    // Inset 50 px with a 60-px title. The remaining height is split into quarters, enough for all
    // four rows, so a 400-px remainder gives 100-px rows and 70-px knobs.
    auto area = monitoringSection.getLocalBounds().reduced (50);
    monitoringTitle.setBounds (takeTop (area, 60));

    const auto rowHeight = proportion (area.getHeight(), 0.25f);
    const auto knob = (int) (rowHeight * 0.7);
    const auto labelWidth = juce::jmin (area.getWidth(), proportion (area.getWidth(), 0.6f));

    const auto placeRow = [&] (juce::Label& label, ParameterSlider& slider)
    {
        const auto row = takeTop (area, rowHeight);
        label.setBounds (row.withWidth (labelWidth));
        // The knob is centred in the space right of the label, which takes 60% of the row's width.
        slider.setBounds (row.getX() + labelWidth + (row.getWidth() - labelWidth - knob) / 2,
                          row.getY() + (row.getHeight() - knob) / 2, knob, knob);
    };

    placeRow (dimLabel, dimSlider);
    placeRow (crossoverAttenuationLabel, crossoverAttenuationSlider);

    if (referenceLevelSlider.isVisible())
        placeRow (referenceLevelLabel, referenceLevelSlider);

    // When the reference row is hidden, its slot is not taken and global delay moves up into it.
    placeRow (globalDelayLabel, globalDelaySlider);
}

void GeneralTabComponent::layOutFunction()
{
    // With the 216-px-high section above, the inset leaves 116 px: 60 for the title and 56 for the
    // mode row, which takeTop clamps.
    auto area = functionSection.getLocalBounds().reduced (50);
    functionTitle.setBounds (takeTop (area, 60));
    auto row = takeTop (area, 60);
    // The label takes 34% of the row; the combo fills the rest and is 32 px high, centred
    // vertically.
    modeLabel.setBounds (row.removeFromLeft (proportion (row.getWidth(), 0.34f)));
    modeCombo.setBounds (row.getX(), row.getY() + (row.getHeight() - 32) / 2, row.getWidth(), 32);
}

void GeneralTabComponent::layOutHeadphones()
{
    // Inset 50 px at the sides and 25 px at the top and bottom.
    auto area = headphonesSection.getLocalBounds().reduced (50, 25);
    headphonesTitle.setBounds (takeTop (area, 60));

    // Returning here avoids a division by zero when there are no headphone rows.
    if (hpSources.empty())
        return;

    // Integer division: 183 px over 2 rows gives 91 each, and the spare pixel stays unused at the
    // bottom.
    const auto rowHeight = area.getHeight() / (int) hpSources.size();

    for (auto& source : hpSources)
    {
        auto row = takeTop (area, rowHeight);
        source->label.setBounds (row.removeFromLeft (proportion (row.getWidth(), 0.34f)));
        source->combo.setBounds (row.getX(), row.getY() + (row.getHeight() - 32) / 2, row.getWidth(), 32);
    }
}

void GeneralTabComponent::layOutClockSources()
{
    auto area = clockSourceSection.getLocalBounds().reduced (50, 25);
    clockSourceTitle.setBounds (takeTop (area, 60));
    // Rows are a quarter of the height below the title whatever their count; a fifth row or later
    // gets only what takeTop leaves, which is zero height once the space runs out.
    const auto rowHeight = area.getHeight() / 4;

    for (auto& [value, source] : clockSources)
    {
        auto row = takeTop (area, rowHeight);
        // For a 1000-px row, the label takes 800 and the radio column 30 (15% of the remaining
        // 200). The 25-px radio sits at 802 and the 10-px status dot at 910.
        const auto label = row.removeFromLeft (proportion (row.getWidth(), 0.8f));
        const auto rest = row.getWidth();
        const auto radioColumn = juce::jmin (rest, proportion (rest, 0.15f));
        source->label.setBounds (label);
        source->radioButton.setBounds (label.getRight() + (radioColumn - 25) / 2,
                                       row.getY() + (row.getHeight() - 25) / 2, 25, 25);
        source->statusIndicator.setBounds (label.getRight() + radioColumn + (rest - radioColumn - 10) / 2,
                                           row.getY() + (row.getHeight() - 10) / 2, 10, 10);
    }
}

void GeneralTabComponent::lookAndFeelChanged()
{
    // Colours depend on the theme, so they are reapplied to every child whenever the look-and-feel
    // changes.
    SettingsPageStyle::refreshColours (*this);
}
