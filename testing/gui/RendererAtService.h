#pragma once

#include "MirroredDevice.h"

#include "parameters/ParameterModel.h"

#include <memory>

namespace corvane::test
{
/** What the device service's renderer model does to a flagship's published `Renderers`, for
    client tests on a MirroredDevice: the same service-side calls in the same order. Choosing the
    Dolby renderer at "ActRndr" lists its target servers; a server coming or going replaces the
    target list model (id 3) and "Trgt" together; a connection publishes "MonFrmt" with its format
    list model (id 4), replaced the same way; the manual address adds "CustTrgt" with a text model
    made once (an automatic id). What the service connects to is kept for the test to check.
    Message thread only. */
class RendererAtService
{
public:
    /** Takes over the unit's `Renderers` before it is published: the built params go and
        "ActRndr" starts at `type` (0 the Dolby renderer, 1 none), with its targets when it is the
        Dolby. */
    RendererAtService (MirroredDevice& device, int type, int unit = 0);

    /** The target servers found, in order; the list model and "Trgt" are replaced. */
    void setServers (const juce::StringArray& servers);

    /** The renderer connects (with those formats, the first active) or, with none, disconnects. */
    void setFormats (const juce::StringArray& formats);

    /** What the service connected to last ("" for nothing). */
    juce::String getConnectedTarget() const { return connectedTarget; }

    static constexpr int typeValueModelId = 2;
    static constexpr int targetValueModelId = 3;
    static constexpr int formatValueModelId = 4;

private:
    void chooseRenderer (int type);
    void refreshTargets();
    void targetChanged (int index);
    void removeParameter (const juce::String& name);

    shared::ValueModelService& models;
    juce::ValueTree renderers;
    bool dolby = false;
    juce::StringArray servers, formats;
    juce::String chosenTarget, connectedTarget;
    std::shared_ptr<shared::ValueModel> targetModel, addressModel;
    std::unique_ptr<shared::ParameterModel<int>> typeParameter, targetParameter, formatParameter;
    std::unique_ptr<shared::ParameterModel<juce::String>> addressParameter;

    JUCE_DECLARE_NON_COPYABLE (RendererAtService)
};
} // namespace corvane::test
