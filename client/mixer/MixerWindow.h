#pragma once

#include "MixerComponent.h"
#include "windows/VexWindow.h"

/** The "MIXER" window of the flagship's monitor mixer; its content is the mixer component, which
    adds command 7 to the window's "Navigation" menu. */
class MixerWindow : public UI::VexWindow
{
public:
    static constexpr int minimumWidth = 770;
    static constexpr int minimumHeight = 750;

    MixerWindow (const juce::ValueTree& stateTree, std::function<void()> onClose,
                 juce::ApplicationCommandManager* manager, shared::MeterClient& client);
    ~MixerWindow() override;

    void setMixer (const juce::ValueTree& mixer, const juce::ValueTree& inputs,
                   std::shared_ptr<shared::ValueModelService> models);
    void setOutputs (juce::ValueTree& outputs, std::shared_ptr<shared::ValueModelService> models);
    void setMonitorInput (juce::ValueTree& masterInput, std::shared_ptr<shared::ValueModelService> models);

    /** "Navigation" gets command 7. */
    void getMenuBarItems (const juce::String& menuName, juce::PopupMenu& menu) override;

    MixerComponent* getMixerComponent() const noexcept { return mixerComponent.get(); }

private:
    std::unique_ptr<MixerComponent> mixerComponent;
};
