/*
 * Builds the value models of the room-correction params from fixed ranges and from the shared
 * filter-type names; each call registers a fresh model with the service.
 */
#include "Device/USB/Common/RoomCorrectionValueModels.h"

#include "Device/USB/Common/ValueModelDescription.h"
#include "eq/FilterIds.h"
#include "model/IDs.h"

namespace IDs = shared::IDs;

RoomCorrectionValueModels::Model
RoomCorrectionValueModels::createVisibleBandsValueModel (shared::ValueModelService& service, int maximum,
                                                         int defaultCount)
{
    // The bounds come from the caller; with interval 1 the count moves in whole bands, and this
    // model has no display unit.
    return service.createValueModel (ValueModelDescription::range (
        "i", {{IDs::min, 0}, {IDs::max, maximum}, {IDs::defaultValue, defaultCount}, {IDs::interval, 1}}));
}

RoomCorrectionValueModels::Model
RoomCorrectionValueModels::createCrossoverAttenuationValueModel (shared::ValueModelService& service)
{
    // 0.1 dB steps over a 10 dB span give 101 values, from -10.0 to 0.0, with 0 dB as the default.
    return service.createValueModel (ValueModelDescription::range ("f", {{IDs::min, -10.0},
                                                                         {IDs::max, 0.0},
                                                                         {IDs::defaultValue, 0.0},
                                                                         {IDs::interval, 0.1},
                                                                         {IDs::displayUnit, "dB"}}));
}

RoomCorrectionValueModels::Model
RoomCorrectionValueModels::createFilterTypeValueModel (shared::ValueModelService& service)
{
    // The entries come straight from the FilterIds name list, so their count and order follow that
    // list.
    return service.createValueModel (ValueModelDescription::lookup (shared::FilterIds::getFilterTypeNames()));
}

RoomCorrectionValueModels::Model
RoomCorrectionValueModels::createFilterFrequencyValueModel (shared::ValueModelService& service)
{
    // The default of 1000 Hz lies inside the 20 to 20000 Hz span; frequencies move in whole hertz.
    return service.createValueModel (ValueModelDescription::range ("i", {{IDs::min, 20},
                                                                         {IDs::max, 20000},
                                                                         {IDs::defaultValue, 1000},
                                                                         {IDs::interval, 1},
                                                                         {IDs::skew, 0.25},
                                                                         {IDs::displayUnit, "Hz"}}));
}

RoomCorrectionValueModels::Model
RoomCorrectionValueModels::createCrossoverFrequencyValueModel (shared::ValueModelService& service)
{
    // The crossover span of 30 to 500 Hz is far narrower than the band span of 20 to 20000 Hz, and
    // its skew of 0.75 differs from the band's 0.25.
    return service.createValueModel (ValueModelDescription::range ("i", {{IDs::min, 30},
                                                                         {IDs::max, 500},
                                                                         {IDs::defaultValue, 100},
                                                                         {IDs::interval, 1},
                                                                         {IDs::skew, 0.75},
                                                                         {IDs::displayUnit, "Hz"}}));
}

RoomCorrectionValueModels::Model
RoomCorrectionValueModels::createFilterGainValueModel (shared::ValueModelService& service)
{
    // The range is symmetric about 0 dB, so the default of 0.0 sits in the middle of 241 values
    // from -12.0 to 12.0.
    return service.createValueModel (ValueModelDescription::range ("f", {{IDs::min, -12.0},
                                                                         {IDs::max, 12.0},
                                                                         {IDs::defaultValue, 0.0},
                                                                         {IDs::interval, 0.1},
                                                                         {IDs::displayUnit, "dB"}}));
}

RoomCorrectionValueModels::Model
RoomCorrectionValueModels::createFilterQualityValueModel (shared::ValueModelService& service)
{
    // The default 2.0 matches the Q of most rows in RoomCorrectionVocabulary::defaultFilterStates;
    // 0.01 steps give 1151 values from 0.5 to 12.0.
    return service.createValueModel (ValueModelDescription::range (
        "f",
        {{IDs::min, 0.5}, {IDs::max, 12.0}, {IDs::defaultValue, 2.0}, {IDs::interval, 0.01}, {IDs::displayUnit, ""}}));
}

RoomCorrectionValueModels::Model
RoomCorrectionValueModels::createCoefficientTextValueModel (shared::ValueModelService& service)
{
    // Unlike a profile name, the minimum is 0, which matches the empty default, so an empty
    // coefficient text is within range.
    return service.createValueModel (ValueModelDescription::range (
        "N4juce6StringE", {{IDs::min, 0}, {IDs::max, 186}, {IDs::defaultValue, ""}, {IDs::displayUnit, ""}}));
}
