#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <vector>

namespace Sonarworks
{
/** One SoundID room-correction profile as read from its JSON document: name, target mode, safe
    headroom, the sample rate of each profile id, and per sample rate the channels in document
    order. Built once by SoundIDProfileParser; read through the accessors, whose "not found"
    results differ per accessor (see each). */
class Profile
{
public:
    /** The target the profile corrects towards; stored, not used. */
    enum TARGET_MODE
    {
        UNKNOWN_MODE = -1,
        FLAT = 0,
        CUSTOM_EQ = 1,
        TRANSLATION_CHECK = 2
    };

    /** One peaking filter: centre frequency in Hz, gain in decibels, Q. */
    struct ParametricParameters
    {
        double frequency = 0.0;
        double gain = 0.0;
        double qFactor = 0.0;
    };

    /** One biquad stage as read: b0, b1, b2, a0, a1, a2, of any length. */
    using Section = std::vector<double>;

    /** One channel of one sample rate's configuration. */
    struct ChannelConfig
    {
        double balanceGain = 0.0; ///< decibels, becomes the output's trim
        double delay = 0.0;       ///< milliseconds, becomes the output's alignment delay
        float postGain = 0.0f;
        float preGain = 0.0f;
        int type = -1;                     ///< a shared::OutputIds::OUTPUTS value, or -1
        std::vector<Section> coefficients; ///< designed for the configuration's sample rate
        std::vector<ParametricParameters> parametricParameters;
    };

    using ChannelList = std::vector<std::unique_ptr<ChannelConfig>>;

    /** An empty profile: empty name, every number 0, not valid, no configurations. */
    Profile();
    ~Profile();

    juce::String getName() const { return name; }
    TARGET_MODE getTargetMode() const noexcept { return targetMode; }
    double getSafeHeadroom() const noexcept { return safeHeadroom; }

    /** Whether the text was an object or array of well-formed JSON. */
    bool isValid() const noexcept { return valid; }

    /** Element count of the last "channels" array read (0 when none was). */
    int getNumChannels() const noexcept { return numChannels; }

    /** Whether a configuration exists for exactly that sample rate. */
    bool hasConfigurationForSampleRate (int rate) const;

    /** Copies of the rate's channels, in document order; none for an unknown rate. */
    std::vector<ChannelConfig> getConfigsForSamplerate (int rate) const;

    /** The sample rate of a profile id, or -1. */
    int getSampleRateFromId (int id) const;

    /** By output id (the first channel of that type in the rate's list). Not found: -128, which
        tells the import to leave the trim alone. */
    double getBalanceGainForType (int type, int rate) const;

    /** By output id. Not found: 0. */
    double getDelayForType (int type, int rate) const;

    /** By output id. Not found: none. */
    std::vector<Section> getCoefficientsForType (int type, int rate) const;

    /** By output id, from the 44100 Hz configuration. Not found: none. */
    std::vector<ParametricParameters> getParametricParametersForType (int type) const;

    /** By 0-based position in the rate's list. Not found: -1. */
    double getBalanceGainForChannel (int position, int rate) const;
    double getDelayForChannel (int position, int rate) const;
    float getPostGainForChannel (int position, int rate) const;
    float getPreGainForChannel (int position, int rate) const;
    int getTypeForChannel (int position, int rate) const;

    /** By position. Not found: none. */
    std::vector<Section> getCoefficientsForChannel (int position, int rate) const;

    /** By position, from the 44100 Hz configuration. Not found: none. */
    std::vector<ParametricParameters> getParametricParametersForChannel (int position) const;

    void setName (const juce::String& newName) { name = newName; }
    void setSafeHeadroom (double headroom) noexcept { safeHeadroom = headroom; }
    void setTargetMode (TARGET_MODE mode) noexcept { targetMode = mode; }
    void setValidity (bool isValidProfile) noexcept { valid = isValidProfile; }

private:
    friend class SoundIDProfileParser;

    /** The sample rate whose parametric filters are read back. */
    static constexpr int parametricSampleRate = 44100;

    const ChannelConfig* findByType (int type, int rate) const;
    const ChannelConfig* findByPosition (int position, int rate) const;

    juce::String name;
    TARGET_MODE targetMode = FLAT;
    double safeHeadroom = 0.0;
    bool valid = false;
    int numChannels = 0;
    std::map<int, int> sampleRateById;
    std::map<int, ChannelList> configsBySampleRate;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Profile)
};
} // namespace Sonarworks
