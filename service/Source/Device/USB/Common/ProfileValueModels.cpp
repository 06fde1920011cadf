/*
 * Builds the value models of the profile params from fixed ranges and the shared set of characters
 * a profile name may use, one new model per call.
 */
#include "Device/USB/Common/ProfileValueModels.h"

#include "Device/USB/Common/ValueModelDescription.h"
#include "model/IDs.h"

namespace IDs = shared::IDs;

// The two adjacent literals join into one string: space, upper-case letters and digits first, then
// the punctuation.
const juce::String ProfileValueModels::validNameCharacters{" ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
                                                           "!\"#$%&'()*+,-./:;<=>?@{|}~"};

ProfileValueModels::Model ProfileValueModels::createCurrentProfileKeyValueModel (shared::ValueModelService& service)
{
    // The default -1 sits one below slot 0, the lowest slot number that the index model allows.
    return service.createValueModel (ValueModelDescription::range (
        "i", {{IDs::min, -1}, {IDs::max, 31}, {IDs::defaultValue, -1}, {IDs::interval, 1}, {IDs::displayUnit, ""}}));
}

ProfileValueModels::Model
ProfileValueModels::createProfileManagerCompleteValueModel (shared::ValueModelService& service)
{
    return service.createValueModel (ValueModelDescription::range (
        "i", {{IDs::min, 0}, {IDs::max, 2}, {IDs::defaultValue, 0}, {IDs::interval, 1}, {IDs::displayUnit, ""}}));
}

ProfileValueModels::Model ProfileValueModels::createStringValueModel (shared::ValueModelService& service)
{
    // The default "NEW PROFILE" is 11 bytes, all taken from validNameCharacters, so it lies inside
    // the 1 to 31 bound.
    return service.createValueModel (
        ValueModelDescription::range ("N4juce6StringE", {{IDs::min, 1},
                                                         {IDs::max, maximumNameLength},
                                                         {IDs::defaultValue, "NEW PROFILE"},
                                                         {IDs::validChars, validNameCharacters},
                                                         {IDs::displayUnit, ""}}));
}

ProfileValueModels::Model ProfileValueModels::createProfileUserIndexValueModel (shared::ValueModelService& service)
{
    return service.createValueModel (ValueModelDescription::range (
        "i", {{IDs::min, 0}, {IDs::max, 31}, {IDs::defaultValue, 0}, {IDs::interval, 1}, {IDs::displayUnit, ""}}));
}
