#pragma once

#include "values/ValueModelService.h"

#include <memory>

/** The value models of the stored-profile params, shared by the flagship's and the compact
    device's profile managers; each call registers one new model (automatic id). */
class ProfileValueModels
{
public:
    using Model = std::shared_ptr<shared::ValueModel>;

    /** The 63 characters a profile name may hold: space, A-Z, 0-9 and punctuation, no lower case. */
    static const juce::String validNameCharacters;

    /** Longest profile name, in UTF-8 bytes of whole characters: the slot's name field less its
        terminator. */
    static constexpr int maximumNameLength = 31;

    /** "CurProfile": -1 to 31. */
    static Model createCurrentProfileKeyValueModel (shared::ValueModelService& service);

    /** "profileMgrDone": 0 to 2. */
    static Model createProfileManagerCompleteValueModel (shared::ValueModelService& service);

    /** A slot's "name": 1 to 31 bytes of `validNameCharacters`. */
    static Model createStringValueModel (shared::ValueModelService& service);

    /** A slot's "profileIndex": 0 to 31. */
    static Model createProfileUserIndexValueModel (shared::ValueModelService& service);
};
