#pragma once

#include "values/ValueModelService.h"

#include <memory>

/** The value models of the room-correction parameters, shared by the flagship's and the compact
    device's models; each call registers one new model (automatic id) with the service. */
class RoomCorrectionValueModels
{
public:
    using Model = std::shared_ptr<shared::ValueModel>;

    /** "add": the number of visible parametric bands, 0 to `maximum`. */
    static Model createVisibleBandsValueModel (shared::ValueModelService& service, int maximum, int defaultCount);

    /** "XAtten": -10 to 0 dB in 0.1 dB steps. */
    static Model createCrossoverAttenuationValueModel (shared::ValueModelService& service);

    /** "T": the lookup of the 15 filter types with their names. */
    static Model createFilterTypeValueModel (shared::ValueModelService& service);

    /** "F": 20 to 20000 Hz. */
    static Model createFilterFrequencyValueModel (shared::ValueModelService& service);

    /** "X": 30 to 500 Hz. */
    static Model createCrossoverFrequencyValueModel (shared::ValueModelService& service);

    /** "G": -12 to 12 dB in 0.1 dB steps. */
    static Model createFilterGainValueModel (shared::ValueModelService& service);

    /** "Q": 0.5 to 12 in steps of 0.01. */
    static Model createFilterQualityValueModel (shared::ValueModelService& service);

    /** The coefficient texts: at most 186 characters. */
    static Model createCoefficientTextValueModel (shared::ValueModelService& service);
};
