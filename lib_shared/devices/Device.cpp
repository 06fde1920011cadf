/*
 * Creates the device's `Device` tree and sets its name and uid properties.
 */
#include "devices/Device.h"

#include "model/IDs.h"

namespace shared
{
Device::Device (const juce::String& name, const juce::String& uid)
    : tree (IDs::Device)
{
    tree.setProperty (IDs::name, name, nullptr);
    tree.setProperty (IDs::uid, uid, nullptr);
}

Device::~Device() = default;
} // namespace shared
