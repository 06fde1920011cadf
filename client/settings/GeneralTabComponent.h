#pragma once

#include "RadioButton.h"
#include "parameters/ParameterModel.h"
#include "values/ValueModelService.h"
#include "widgets/ClockStatusIndicator.h"
#include "widgets/ParameterComboBox.h"
#include "widgets/ParameterSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <vector>

/** The "GENERAL" page of the system settings: monitoring preferences (dim level, crossover
    attenuation, reference level, global delay), the source of each headphone output, the mode of
    the function button and the clock source as a radio list of the available sources, the chosen
    one with its lock status. Every control is bound to a `param` of the shown device; sections and
    rows whose parameters the device lacks stay hidden, so one page serves every model. Message
    thread only. */
class GeneralTabComponent : public juce::Component
{
public:
    /** One headphone output: its name and the combo of its source. */
    struct HPSource
    {
        explicit HPSource (const juce::String& name);

        juce::Label label;
        ParameterComboBox combo;
    };

    /** One available clock source: its name, its radio button and its lock status. */
    struct ClockSource
    {
        explicit ClockSource (const juce::String& name);

        juce::Label label;
        RadioButton radioButton;
        ClockStatusIndicator statusIndicator;
    };

    GeneralTabComponent();
    ~GeneralTabComponent() override;

    /** Binds every control to the device's trees (any of them may be invalid). Called once. */
    void setModel (juce::ValueTree outputs, juce::ValueTree routers, juce::ValueTree system,
                   juce::ValueTree roomCorrection, std::shared_ptr<shared::ValueModelService> service);

    /** Rebuilds the clock rows from the ClockSources tree and the value model of CurClkSrc. */
    void updateClockSources (const juce::ValueTree& clockSourcesTree, std::shared_ptr<shared::ValueModel> valueModel);

    void paint (juce::Graphics&) override;
    void resized() override;
    void lookAndFeelChanged() override;

    /** The section components, rows and controls, for the settings panel's tests and owners. */
    juce::Component monitoringSection{"Monitoring"};
    juce::Label monitoringTitle{"Monitoring", "MONITORING PREFERENCES"};
    juce::Label dimLabel{"Dim", "DIM SETTINGS"};
    ParameterSlider dimSlider;
    juce::Label crossoverAttenuationLabel{"Crossover Attenuation", "CROSSOVER ATTENUATION"};
    ParameterSlider crossoverAttenuationSlider;
    juce::Label referenceLevelLabel{"Reference Level", "REFERENCE LEVEL"};
    ParameterSlider referenceLevelSlider;
    juce::Label globalDelayLabel{"Global Delay", "GLOBAL DELAY"};
    ParameterSlider globalDelaySlider;

    juce::Rectangle<int> headphonesArea;
    juce::Component headphonesSection{"Headphones"};
    juce::Label headphonesTitle{"Headphones", "HEADPHONE OUTPUTS"};
    std::vector<std::unique_ptr<HPSource>> hpSources;

    juce::Component functionSection{"Function"};
    juce::Label functionTitle{"Function", "FUNCTION BUTTON"};
    juce::Label modeLabel{"Mode", "MODE"};
    ParameterComboBox modeCombo;

    juce::Component clockSourceSection{"Clock Source"};
    juce::Label clockSourceTitle{"Clock Source", "CLOCK SOURCE"};
    std::map<int, std::unique_ptr<ClockSource>> clockSources;

    /** The headphone rows' names, by position; later rows have none. */
    static const juce::StringArray headphoneNames;

private:
    void setupAccessibility();
    void selectClockSource (int value);
    void scheduleClockSourcesUpdate (const juce::ValueTree& clockSourcesTree,
                                     std::shared_ptr<shared::ValueModel> valueModel);
    void layOutMonitoring();
    void layOutFunction();
    void layOutHeadphones();
    void layOutClockSources();

    std::unique_ptr<shared::ParameterModel<int>> currentClockSourceModel;
    std::map<int, std::unique_ptr<shared::ParameterModel<int>>> clockAvailabilityModels;
    std::shared_ptr<shared::ValueModelService> valueModelService;
    juce::ValueTree systemTree;
    bool clockSourcesUpdatePending = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (GeneralTabComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GeneralTabComponent)
};
