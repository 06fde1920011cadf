/*
 * Binds the four params of one EQ band to the band's tree node and funnels their separate change
 * callbacks into one band-level onChange.
 */
#include "Device/USB/Common/RoomCorrectionFilterState.h"

#include "model/IDs.h"

namespace IDs = shared::IDs;

RoomCorrectionFilterState::RoomCorrectionFilterState (juce::ValueTree band, Model typeModel, Model frequencyModel,
                                                      Model gainModel, Model qualityModel)
    : type (band, std::move (typeModel), IDs::filterType)
    , frequency (band, std::move (frequencyModel), IDs::freq)
    , gain (band, std::move (gainModel), IDs::gain)
    , quality (band, std::move (qualityModel), IDs::quality)
{
    // onChange is read each time a param fires, not when the band is built, so an owner may set it
    // after construction; the params' new values are ignored here.
    const auto changed = [this]
    {
        if (onChange != nullptr)
            onChange();
    };

    type.onChange = [changed] (int) { changed(); };
    frequency.onChange = [changed] (int) { changed(); };
    gain.onChange = [changed] (float) { changed(); };
    quality.onChange = [changed] (float) { changed(); };
}

void RoomCorrectionFilterState::set (int newType, int newFrequency, float newGain, float newQuality,
                                     shared::ParameterModelBase::NotificationType kind)
{
    // Each value goes through its own param, so with a notifying kind the band's onChange may fire
    // once per value rather than once per call.
    type.setValue (newType, kind);
    frequency.setValue (newFrequency, kind);
    gain.setValue (newGain, kind);
    quality.setValue (newQuality, kind);
}

void RoomCorrectionFilterState::setQualityEditable (bool editable)
{
    quality.parameter.setProperty (IDs::editable, editable, nullptr);
}
