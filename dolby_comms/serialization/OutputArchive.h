#pragma once

#include "serialization/Archive.h"

namespace Dolby
{
namespace Comms_Serialization
{

/** Base of the archives that write (or count) a walk. */
class OutputArchive : public Archive
{
public:
    bool isInput() const override { return false; }
    bool atEndOfInputArchive() const override { return false; }
};

} // namespace Comms_Serialization
} // namespace Dolby
