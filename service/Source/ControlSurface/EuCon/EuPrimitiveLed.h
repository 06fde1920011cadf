#pragma once

#include "EuCon/EuPrimitiveControl.h"

/** A lamp: an integer table, lit by its current entry. */
class EuPrimitiveLed : public EuPrimitiveControl
{
public:
    using EuPrimitiveControl::EuPrimitiveControl;
};
