#pragma once

#include "parameters/PropertyListener.h"
#include "room/RoomPanel.h"
#include "values/ValueModelService.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

/** The "AES ROUTING" page of the system settings: the room view of the speakers with one small
    combo beside each speaker, in which the user picks the AES channel that the speaker feeds
    ("None", "AES 1" ... "AES 16"). The device keeps the routing per AES channel (its `Src`, the
    speaker position or −1); the page turns it around and keeps every combo in step with it.
    Message thread only. */
class AesRoutingTabComponent : public juce::Component, private juce::ComboBox::Listener
{
public:
    AesRoutingTabComponent();
    ~AesRoutingTabComponent() override;

    /** Builds one combo per speaker output (every child of `outputs` whose index is not 0) and
        follows the `Src` of every AES channel of `aesRouter`. Called once. */
    void setModel (const juce::ValueTree& outputs, const juce::ValueTree& aesRouter,
                   std::shared_ptr<shared::ValueModelService> service);

    /** The room view, to which the settings panel passes the meters. */
    RoomPanel* getRoomPanel() const noexcept { return roomPanel.get(); }

    /** The combo of the speaker at that position (0-based, in tree order), or null. */
    juce::ComboBox* getOutputCombo (int position) const;
    int getNumOutputCombos() const noexcept { return (int) outputCombos.size(); }

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The AES router's name among the device's routers. */
    static const juce::String aesRouterName;

    static constexpr int numAesChannels = 16;

private:
    void comboBoxChanged (juce::ComboBox*) override;
    void sourceChanged (int aesChannel, const juce::var& source);
    bool hasSpeaker (int position) const;

    juce::Label titleLabel{"Aes", "AES ROUTING"};
    std::unique_ptr<RoomPanel> roomPanel;
    std::vector<std::unique_ptr<juce::ComboBox>> outputCombos;
    juce::ValueTree aesRouter;
    std::vector<std::unique_ptr<shared::PropertyListener>> sourceListeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AesRoutingTabComponent)
};
