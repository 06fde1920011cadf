/*
 * Binds parameter models to vendor control keys and builds the read functions that fill them.
 * `bind` stores a model, fills it once with its read, and registers a handler with the
 * synchroniser that repeats the read when the device reports that key. Each read function takes a
 * raw value of a fixed width from the controls manager, decodes it and sets it silently, and
 * leaves the parameter alone when no value arrives.
 */
#include "Device/USB/VexaMini/VexaMiniControlMap.h"

#include "Device/USB/Common/ControlKey.h"
#include "Device/USB/Common/CorvaneDeviceControlsManager.h"
#include "Device/USB/Common/CorvaneDeviceSynchroniser.h"
#include "Device/USB/Common/FixedPointValue.h"

namespace
{
/** A read of a `Raw` value applied as `decode (raw)`. */
template <typename Raw, typename Decode>
VexaMiniControlMap::Read makeRead (CorvaneDeviceControlsManager& controls, uint8_t type, uint8_t instance,
                                   uint8_t parameterId, Decode decode)
{
    // Captures the manager by reference, so the manager has to outlive every read function and
    // handler made from it.
    return [&controls, type, instance, parameterId, decode] (shared::ParameterModelBase& parameter)
    {
        if (const auto raw = controls.readParameterValue<Raw> (type, instance, parameterId))
            parameter.setValue (decode (*raw), shared::ParameterModelBase::silent);
    };
}
} // namespace

VexaMiniControlMap::VexaMiniControlMap (CorvaneDeviceControlsManager& controlsManagerToUse,
                                        CorvaneDeviceSynchroniser& synchroniserToUse)
    : controlsManager (controlsManagerToUse)
    , synchroniser (synchroniserToUse)
{
}

void VexaMiniControlMap::bind (uint8_t type, uint8_t instance, uint8_t parameterId,
                               std::unique_ptr<shared::ParameterModelBase> parameter, Read read)
{
    const auto key = ControlKey::vendor (type, parameterId, instance);
    // `operator[]` followed by assignment replaces any model already under the key; the old model
    // is destroyed.
    auto& stored = *(controls[key] = std::move (parameter));
    read (stored);

    // The handler looks the model up by key rather than holding a pointer to it, so it finds a
    // model that replaced an earlier one under the same key; `emplace` keeps a handler that is
    // already there.
    synchroniser.handlers.emplace (key,
                                   [this, read] (int reported)
                                   {
                                       if (auto* found = find ((uint32_t) reported))
                                           read (*found);
                                   });
}

shared::ParameterModelBase* VexaMiniControlMap::find (uint32_t key) const
{
    const auto found = controls.find (key);
    return found != controls.end() ? found->second.get() : nullptr;
}

VexaMiniControlMap::Read VexaMiniControlMap::truthRead (uint8_t type, uint8_t instance, uint8_t parameterId) const
{
    // Any nonzero byte becomes 1.
    return makeRead<bool> (controlsManager, type, instance, parameterId, [] (bool on) { return on ? 1 : 0; });
}

VexaMiniControlMap::Read VexaMiniControlMap::levelRead (uint8_t type, uint8_t instance, uint8_t parameterId) const
{
    // Only the low 16 bits are used, taken as signed: a raw 0xFFFFFF00 gives 0xFF00, which is
    // -256.
    return makeRead<uint32_t> (controlsManager, type, instance, parameterId,
                               [] (uint32_t raw) { return FixedPointValue::fromDevice ((int16_t) (raw & 0xFFFF)); });
}

VexaMiniControlMap::Read VexaMiniControlMap::delayRead (uint8_t type, uint8_t instance, uint8_t parameterId) const
{
    // Unsigned, so raw 0xFF00 stays 65280 rather than going negative.
    return makeRead<uint16_t> (controlsManager, type, instance, parameterId,
                               [] (uint16_t raw) { return FixedPointValue::fromDevice (raw); });
}

VexaMiniControlMap::Read VexaMiniControlMap::byteRead (uint8_t type, uint8_t instance, uint8_t parameterId) const
{
    return makeRead<uint8_t> (controlsManager, type, instance, parameterId, [] (uint8_t raw) { return (int) raw; });
}

VexaMiniControlMap::Read VexaMiniControlMap::lowByteRead (uint8_t type, uint8_t instance, uint8_t parameterId,
                                                          std::function<std::optional<int> (uint8_t)> decode) const
{
    auto& manager = controlsManager;
    return [&manager, type, instance, parameterId, decode] (shared::ParameterModelBase& parameter)
    {
        // The `decode` argument can refuse a byte by returning `std::nullopt`, and in that case
        // the parameter is left unchanged.
        if (const auto raw = manager.readParameterValue<uint32_t> (type, instance, parameterId))
            if (const auto value = decode ((uint8_t) (*raw & 0xFF)))
                parameter.setValue (*value, shared::ParameterModelBase::silent);
    };
}
