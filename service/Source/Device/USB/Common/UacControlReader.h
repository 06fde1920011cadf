#pragma once

#include "parameters/ParameterModelBase.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace UacLib
{
class UacUnitBase;
}

/** The device-to-tree path of the USB Audio Class control models: one GET CUR of a control's
    width, checked, then applied to the parameter without writing back to the device. A failed or
    short reply leaves the parameter as it was and writes one line "<file>:<line> - USB Error:
    <code>" (a short reply counts as error 2).
*/
class UacControlReader
{
public:
    /** Widths of controls: one unsigned byte, a signed 16-bit or a signed 32-bit value. */
    enum Width
    {
        oneByte = 1,
        twoBytes = 2,
        fourBytes = 4
    };

    /** The control's value, sign-extended from two bytes; nothing without a unit or after a
        failed or short read. */
    static std::optional<int> read (UacLib::UacUnitBase* unit, uint8_t selector, uint8_t channel, Width width,
                                    const char* file, int line);

    /** Reads the control and, when a value came, applies `decode (value)` to `parameter`
        silently. Returns whether it was applied. */
    template <typename T>
    static bool readThenApply (UacLib::UacUnitBase* unit, uint8_t selector, uint8_t channel, Width width,
                               shared::ParameterModelBase& parameter, const std::function<T (int)>& decode,
                               const char* file, int line)
    {
        const auto value = read (unit, selector, channel, width, file, line);

        if (!value)
            return false;

        const T decoded = decode (*value);
        parameter.setValue (decoded, shared::ParameterModelBase::silent);
        return true;
    }
};
