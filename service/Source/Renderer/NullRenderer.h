#pragma once

#include "Renderer/RendererBase.h"

/** The renderer "NONE": chosen when the device follows no renderer. It offers nothing, connects to
    nothing and never calls its listeners. Registers itself in the registry on construction. */
class NullRenderer : public RendererBase
{
public:
    NullRenderer();

    void connectToTarget (juce::String target) override;
    void disconnectFromTarget() override;
    /** Leaves the array as it is. */
    void getAvailableMonitoringFormats (juce::StringArray& formats) const override;
    juce::String getActiveMonitoringFormat() override;
    void requestMonitoringFormat (juce::StringRef format) override;
};
