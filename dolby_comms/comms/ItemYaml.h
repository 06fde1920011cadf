#pragma once

#include "comms/Item.h"

#include <cstddef>
#include <ostream>

namespace Dolby
{
namespace Comms
{

/** Writes the item as YAML (its walk over a YamlOutputArchive). */
std::ostream& operator<< (std::ostream& stream, const Item& item);

/** Fills the item from YAML text as the operator above writes it; a runtime error naming the line
    and position for text that does not match. */
void deserializeFromYaml (Item& item, const char* text, size_t length);

} // namespace Comms
} // namespace Dolby
