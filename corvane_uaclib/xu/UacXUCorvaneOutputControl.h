#pragma once

#include "xu/UacXUChannelParameters.h"

namespace UacLib
{
/** The output control unit: 4-byte parameters per selector and channel. */
class UacXUCorvaneOutputControl : public UacXUChannelParameters
{
};
} // namespace UacLib
