#pragma once

#include "meters/MeterClient.h"
#include "meters/MeterGroupDescription.h"
#include "values/ValueModelService.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The system settings panel that slides into the main window. Not built yet: it paints the
    panel placeholder and logs the calls the main component makes. */
class SystemPanel : public juce::Component
{
public:
    SystemPanel();
    ~SystemPanel() override;

    /** Called with the device's `State` tree (invalid when no device is shown). */
    void setModel (const juce::ValueTree& state, std::shared_ptr<shared::ValueModelService> service);

    /** Passes the meters of group 1 to the AES routing page's room view. */
    void setMeters (juce::ValueTree& meters, shared::MeterGroupDescription& group, long long& nodeUid, int& deviceKey,
                    shared::MeterClient& meterClient);

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SystemPanel)
};
