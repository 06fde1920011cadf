/*
 * Reads one USB Audio Class control with a GET CUR request and decodes its little-endian bytes as
 * an unsigned byte or as a signed 16-bit or 32-bit value.
 */
#include "Device/USB/Common/UacControlReader.h"

#include "Device/USB/Common/UsbErrorLog.h"
#include "uac/UacUnitBase.h"

std::optional<int> UacControlReader::read (UacLib::UacUnitBase* unit, uint8_t selector, uint8_t channel, Width width,
                                           const char* file, int line)
{
    if (unit == nullptr)
        return std::nullopt;

    // Four zeroed bytes hold the widest reply, so no width overruns the buffer.
    unsigned char buffer[4]{};
    auto request = unit->buildGetRequest (UacLib::UacDescriptor::CUR, (char) selector, (char) channel, buffer,
                                          (unsigned int) width);
    const auto status = unit->sendRequest (request.get());

    if (status != UacLib::ReturnStatus::success)
    {
        UsbErrorLog::write (status, file, line);
        return std::nullopt;
    }

    if (request->getLenDone() < (unsigned int) width)
    {
        UsbErrorLog::write (UacLib::ReturnStatus::error, file, line);
        return std::nullopt;
    }

    const auto* bytes = request->getDataPtr();

    switch (width)
    {
        case oneByte:
            return (int) bytes[0];
        case twoBytes:
            // For example, bytes 0xFE 0xFF give 0xFFFE, which reads as -2 once cast to int16_t.
            return (int) (int16_t) (uint16_t) (bytes[0] | bytes[1] << 8);
        case fourBytes:
            return (int) ((uint32_t) bytes[0] | (uint32_t) bytes[1] << 8 | (uint32_t) bytes[2] << 16 |
                          (uint32_t) bytes[3] << 24);
    }

    // Reached only for a width outside the three listed.
    return std::nullopt;
}
