#pragma once

#include "EuCon/EuPrimitiveControl.h"

/** A text shown on the surface. */
class EuPrimitiveTextDisplay : public EuPrimitiveControl
{
public:
    using EuPrimitiveControl::EuPrimitiveControl;
};
