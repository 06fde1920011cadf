#pragma once

#include "PrimitiveWrapper.h"

#include "EuCon/EuPrimitiveTextDisplay.h"

/** A text display: loaded with fixed texts, or bound to a text param. */
class ExPrimitiveTextDisplay : public PrimitiveWrapper<EuPrimitiveTextDisplay, UnifiedString>
{
public:
    using PrimitiveWrapper::PrimitiveWrapper;

    /** Shows one text, or three lengths of it when a medium or short text is given. */
    void initialise (UnifiedString longText, UnifiedString mediumText, UnifiedString shortText);
};
