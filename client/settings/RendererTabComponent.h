#pragma once

#include "BadgeLabel.h"
#include "values/ValueModelService.h"
#include "widgets/ParameterComboBox.h"
#include "widgets/ParameterTextEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The "RENDERER" page of the system settings: which renderer the device follows, the renderer's
    target and a typed target address while the service offers them, and whether a renderer
    connection is up. The rows follow the device's `Renderers` subtree as the service changes it:
    a target row appears with the first target parameter, and its control then follows that
    parameter through its own binding when the service makes it anew, staying disabled while there
    is none until the page is bound again; the address row comes and goes with its parameter, and
    the connection state with the monitoring format. Message thread only. */
class RendererTabComponent : public juce::Component, private juce::ValueTree::Listener
{
public:
    RendererTabComponent();
    ~RendererTabComponent() override;

    /** Keeps the device's State tree and the service and binds the controls. */
    void setModel (const juce::ValueTree& state, std::shared_ptr<shared::ValueModelService> service);

    /** Keeps a valid State tree and the service without binding the controls again. */
    void deviceUpdated (const juce::ValueTree& state, std::shared_ptr<shared::ValueModelService> service);

    void bindControls();
    void updateRendererControls (juce::ValueTree renderers);
    void createRendererTargetCombo (juce::ValueTree targetParam);
    void createRendererCustomTargetTextEditor (juce::ValueTree addressParam);
    void removeRendererTargetCombo();
    void removeRendererCustomTargetAddressTextEditor();

    void paint (juce::Graphics&) override;
    void resized() override;
    void lookAndFeelChanged() override;

    static constexpr juce::uint32 connectedColour = 0xff00a177;
    static constexpr juce::uint32 unavailableColour = 0xffe51a1a;

    juce::Label rendererSettingsTitle{"Renderer", "RENDERER SETTINGS"};
    juce::Label typeLabel{"RendererType", "TYPE"};
    ParameterComboBox typeCombo;
    std::unique_ptr<juce::Label> targetLabel;
    std::unique_ptr<ParameterComboBox> targetCombo;
    std::unique_ptr<juce::Label> customAddressLabel;
    std::unique_ptr<ParameterTextEditor> customAddressEditor;
    juce::Label connectionTitle{"Connection Title", "CONNECTION STATUS: "};
    BadgeLabel connectionState{"Connection State", "CONNECTED"};

private:
    void setupAccessibility();
    void setConnectionState (const juce::String& text, juce::uint32 colour);
    void followRenderers (const juce::ValueTree& renderers);
    void showRows();
    void showConnectionState();
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;

    std::shared_ptr<shared::ValueModelService> valueModelService;
    juce::ValueTree stateTree;
    juce::ValueTree boundRenderers; // the subtree the rows were built from, listened to

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RendererTabComponent)
};
