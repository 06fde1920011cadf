#pragma once

#include "xu/UacXUBase.h"

namespace UacLib
{
/** The mono-mix unit; it has no operations of its own. */
class UacXUCorvaneMonoMixController : public UacXUBase
{
public:
    uint16_t getExtensionCode() const override { return 2; }
};
} // namespace UacLib
