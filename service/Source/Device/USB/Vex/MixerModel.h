#pragma once

#include "Device/USB/Common/ControlMap.h"
#include "parameters/ParameterModel.h"
#include "polling/UacUnitControlId.h"
#include "values/ValueModelService.h"

#include <vector>

namespace UacLib
{
class UacExtensionUnit;
class UacFeatureUnit;
class UacStateSynchroniser;
} // namespace UacLib

/** A device's hardware monitor mixer as the `Mixer` node of its `State`: stereo mixes, each fed
    by the same mono inputs grouped in stereo pairs. Level and pan of each input in each mix,
    solo, mute and stereo link (one device control per input, mirrored into every mix) are
    controls of the mixer extension unit; the level and mute of every mix but the first are
    controls of a feature unit. The layout comes from a Config. Message thread only.
*/
class MixerModel
{
public:
    /** The shape of a mixer: its stereo mixes and its stereo input pairs, in order. */
    class Config
    {
    public:
        struct StereoOutputInfo
        {
            juce::String name;
        };

        struct StereoInputChannelInfo
        {
            juce::String name;
            juce::String leftName;
            juce::String rightName;
            int groupIndex = 0;
        };

        virtual const std::vector<StereoOutputInfo>& getStereoOutputChannelInfo() const = 0;
        virtual const std::vector<StereoInputChannelInfo>& getStereoInputChannelInfo() const = 0;

    protected:
        ~Config() = default;
    };

    /** Builds the subtree, binds it, reads the device's values and appends `Mixer` to `parent`.
        Either unit and the synchroniser may be null; the configuration is copied. */
    MixerModel (UacLib::UacExtensionUnit* extensionUnit, UacLib::UacFeatureUnit* featureUnit, juce::ValueTree& parent,
                shared::ValueModelService& service, const Config& config, UacLib::UacStateSynchroniser* synchroniser);
    ~MixerModel();

    /** Registers the input level range (-127 to +6 dB). */
    static std::shared_ptr<shared::ValueModel> createVolumeValueModel (shared::ValueModelService& service);

    /** Registers the pan range (-127 to 127). */
    static std::shared_ptr<shared::ValueModel> createPanValueModel (shared::ValueModelService& service);

    /** Registers the mix level range (-127 to 0 dB). */
    static std::shared_ptr<shared::ValueModel> createMixMasterVolumeValueModel (shared::ValueModelService& service);

    /** Mirrors a device-wide input control into every mix, silently. */
    void updateSolo (int channel, int value);
    void updateMute (int channel, int value);
    void updateStereoLinked (int channel, int value);

private:
    using IntParameters = std::map<uint32_t, std::unique_ptr<shared::ParameterModel<int>>>;
    struct Models;

    void addMix (int mix, const Models& models);
    void addMixMaster (juce::ValueTree& mixNode, int mix, const Models& models);
    void addChannel (juce::ValueTree& pairNode, int mix, int channel, const juce::String& name, const Models& models);
    std::unique_ptr<shared::ParameterModel<int>> makeInputSwitch (juce::ValueTree& node, const juce::String& name,
                                                                  uint8_t selector, int channel, IntParameters& mirror,
                                                                  const Models& models);
    int sendIndex (int channel, int mix) const noexcept { return numMixes * channel + mix; }
    void mirror (IntParameters& parameters, int channel, int value);
    void readDevice (UacLib::UacStateSynchroniser& synchroniser);
    void handleExtensionUnitChange (UacLib::UacUnitControlId id);
    void handleFeatureUnitChange (UacLib::UacUnitControlId id);

    juce::ValueTree mixer;
    UacLib::UacExtensionUnit* extensionUnit;
    UacLib::UacFeatureUnit* featureUnit;
    uint8_t extensionUnitId;
    uint8_t featureUnitId;
    int numMixes;
    std::vector<Config::StereoOutputInfo> outputs;
    std::vector<Config::StereoInputChannelInfo> pairs;
    ControlMap params;
    IntParameters soloParams;
    IntParameters muteParams;
    IntParameters stereoLinkParams;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixerModel)
};
