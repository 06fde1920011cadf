#pragma once

#include "TestDevice.h"
#include "eq/Filter.h"
#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"

#include <juce_data_structures/juce_data_structures.h>

namespace corvane::test
{
/** The first room-correction channel of the published flagship (20 bands with "T", "F", "G", "Q"
    and the four coefficient texts, "maxFBands" 16 on its parent), with helpers to put its bands
    into the shapes a test needs. The values are written as the device's would be: straight into
    the nodes, without undo. */
struct EqTestChannel
{
    TestDevice device;
    juce::ValueTree roomCorrection = device.getSection (shared::IDs::RoomCorrection);
    juce::ValueTree channel = TestDevice::findIndexed (roomCorrection, shared::IDs::Channel, 1);

    juce::ValueTree band (int index) const { return TestDevice::findIndexed (channel, shared::IDs::Band, index); }

    juce::ValueTree param (int index, const juce::String& name) const
    {
        auto node = band (index);
        return shared::ValueTreeHelpers::getParameter (node, name, false);
    }

    void set (int index, const juce::String& name, const juce::var& value) const
    {
        param (index, name).setProperty (shared::IDs::value, value, nullptr);
    }

    /** One band's type, frequency, gain and quality. */
    void setBand (int index, int type, int frequency, double gain = 0.0, double quality = 1.0) const
    {
        set (index, shared::IDs::filterType, type);
        set (index, shared::IDs::freq, frequency);
        set (index, shared::IDs::gain, gain);
        set (index, shared::IDs::quality, quality);
    }

    /** The device's usual layout: user slots 0 to 15 unused (11), shelves on 16 to 19. */
    void setUnusedWithShelves (int lowShelfType = 4, int highShelfType = 6) const
    {
        for (int i = 0; i < 16; ++i)
            setBand (i, 11, 1000);

        setBand (16, lowShelfType, 100, 3.0, 0.7);
        setBand (17, lowShelfType, 120, 0.0, 0.7);
        setBand (18, highShelfType, 8000, -3.0, 0.7);
        setBand (19, highShelfType, 9000, 0.0, 0.7);
    }

    std::shared_ptr<shared::ValueModelService> service() const { return device.getService(); }

    /** A channel that shows every kind of band: user bands at 120 Hz (+4 dB), 1 kHz (-6 dB) and
        4 kHz (+5 dB), a low shelf at 80 Hz (+3 dB) and a high shelf at 10 kHz (-2 dB). */
    void setShowcase() const
    {
        setUnusedWithShelves();
        setBand (0, 8, 120, 4.0, 1.5);
        setBand (1, 8, 1000, -6.0, 2.0);
        setBand (2, 8, 4000, 5.0, 3.0);
        setBand (16, 4, 80, 3.0, 0.7);
        setBand (18, 6, 10000, -2.0, 0.7);
    }

    /** The device's coefficient texts for the bands as they stand, as a device in coefficient
        mode holds them: each band's biquad at 44.1 kHz, the unused slots passing the signal
        unchanged; then coefficient mode on. */
    void setCoefficientsAndMode() const
    {
        namespace IDs = shared::IDs;

        for (int index = 0; index < DeviceTreeBuilder::numBands; ++index)
        {
            const int type = param (index, IDs::filterType)[IDs::value];
            juce::var words;

            if (type == shared::FilterIds::bypass)
                words = juce::Array<juce::var>{1, 0, 0, 0, 0};
            else
                shared::Filter::calculateBiquadFilter (44100.0f, (shared::FilterIds::FilterTypeId) type,
                                                       (float) param (index, IDs::freq)[IDs::value],
                                                       (float) param (index, IDs::gain)[IDs::value],
                                                       (float) param (index, IDs::quality)[IDs::value], words);

            set (index, IDs::coef44_1, juce::JSON::toString (words, true));
        }

        auto node = channel;
        shared::ValueTreeHelpers::getParameter (node, IDs::coefficientMode, false).setProperty (IDs::value, 1, nullptr);
    }
};
} // namespace corvane::test
