#pragma once

#include "serialization/Archive.h"

namespace Dolby
{
namespace Comms_Serialization
{

/** Base of the archives that read a walk. */
class InputArchive : public Archive
{
public:
    bool isInput() const override { return true; }
};

} // namespace Comms_Serialization
} // namespace Dolby
