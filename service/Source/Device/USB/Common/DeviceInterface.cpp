/*
 * Defined here, where PresetManager is complete, so the unique_ptr can destroy it.
 */
#include "Device/USB/Common/DeviceInterface.h"

#include "Device/USB/Common/PresetManager.h"

DeviceInterface::DeviceInterface() = default;

DeviceInterface::~DeviceInterface() = default;
