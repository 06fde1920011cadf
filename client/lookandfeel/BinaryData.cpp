#include "BinaryData.h"

#include <cstring>

namespace BinaryData
{
namespace
{
int indexOfResource (const char* resourceNameUTF8)
{
    if (resourceNameUTF8 == nullptr)
        return -1;

    for (int i = 0; i < GeneratedBinaryData::namedResourceListSize; ++i)
        if (std::strcmp (GeneratedBinaryData::namedResourceList[i], resourceNameUTF8) == 0)
            return i;

    return -1;
}
} // namespace

const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes)
{
    dataSizeInBytes = 0;
    const auto index = indexOfResource (resourceNameUTF8);

    if (index < 0)
        return nullptr;

    // The generated lookup selects by hash alone; it is only asked for a name known to be exact.
    return GeneratedBinaryData::getNamedResource (GeneratedBinaryData::namedResourceList[index], dataSizeInBytes);
}

const char* getNamedResourceOriginalFilename (const char* resourceNameUTF8)
{
    const auto index = indexOfResource (resourceNameUTF8);
    return index < 0 ? nullptr : GeneratedBinaryData::originalFilenames[index];
}
} // namespace BinaryData
