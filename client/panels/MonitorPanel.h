#pragma once

#include "values/ValueModelService.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The "SPEAKER MONITORING" section of the main window: the monitoring source selectors of the
    device's routers. */
class MonitorPanel : public juce::GroupComponent
{
public:
    MonitorPanel();
    ~MonitorPanel() override;

    /** Called on every device update with the device's State > Routers tree. */
    void deviceUpdated (const juce::ValueTree& routers, std::shared_ptr<shared::ValueModelService> service);

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MonitorPanel)
};
