#pragma once

#include "parameters/ParameterModelBase.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class CorvaneDeviceControlsManager;
class CorvaneDeviceSynchroniser;

/** The control map of a compact-device model: it owns the parameter models by parameter key
    (type << 16 | parameter id << 8 | instance), reads each control once when it is bound, and
    registers with the change synchroniser a handler that reads the control again whenever the
    device reports it. A read that brings no value (failed or short) leaves the parameter as it
    was; a value that comes is applied silently, so nothing is written back. Message thread only.
*/
class VexaMiniControlMap
{
public:
    /** Reads a control; nothing when no value came. */
    using Read = std::function<void (shared::ParameterModelBase&)>;

    VexaMiniControlMap (CorvaneDeviceControlsManager& controlsManager, CorvaneDeviceSynchroniser& synchroniser);

    /** Stores `parameter` under the key of (type, instance, parameterId), runs `read` once, then
        adds the change handler under the same key (a key already handled keeps its handler). */
    void bind (uint8_t type, uint8_t instance, uint8_t parameterId,
               std::unique_ptr<shared::ParameterModelBase> parameter, Read read);

    /** The parameter model under a key, or null. */
    shared::ParameterModelBase* find (uint32_t key) const;

    /** Read functions of the compact controls: each reads (type, instance, parameterId) and, when a
        value came, applies it silently. */
    Read truthRead (uint8_t type, uint8_t instance, uint8_t parameterId) const; ///< one byte, as 0 or 1
    Read levelRead (uint8_t type, uint8_t instance, uint8_t parameterId) const; ///< low 16 bits of 4, signed, ÷ 256
    Read delayRead (uint8_t type, uint8_t instance, uint8_t parameterId) const; ///< 2 bytes unsigned, ÷ 256
    Read byteRead (uint8_t type, uint8_t instance, uint8_t parameterId) const;  ///< one byte unsigned, as read
    Read lowByteRead (uint8_t type, uint8_t instance, uint8_t parameterId,
                      std::function<std::optional<int> (uint8_t)> decode) const; ///< low byte of 4, decoded

    CorvaneDeviceControlsManager& getControlsManager() const noexcept { return controlsManager; }

private:
    CorvaneDeviceControlsManager& controlsManager;
    CorvaneDeviceSynchroniser& synchroniser;
    std::map<uint32_t, std::unique_ptr<shared::ParameterModelBase>> controls;
};
