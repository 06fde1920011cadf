#pragma once

// The client's embedded resources: icons, logos and fonts, one byte array and one size constant
// per file (BinaryData::CopyIcon_svg, BinaryData::CopyIcon_svgSize, ...), the list of resource
// names and the list of the files' names. The arrays come from the module that JUCE's resource
// compiler generates; the two lookup functions here compare the whole name, so a name that only
// shares its hash with a resource finds nothing.

#include "GeneratedBinaryData.h"

namespace BinaryData
{
using namespace GeneratedBinaryData;

/** The bytes of the resource with exactly this name, and their count in dataSizeInBytes; null
    and a size of 0 for a null, empty or unknown name. */
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);

/** The original file name of the resource with exactly this name; null for an unknown name. */
const char* getNamedResourceOriginalFilename (const char* resourceNameUTF8);
} // namespace BinaryData
