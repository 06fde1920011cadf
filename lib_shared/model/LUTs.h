#pragma once

#include <array>

/** Constant tables shared by the device service and the client. */
namespace shared::LUTs
{
namespace detail
{
constexpr std::array<int, 101> makeOutputVolumeValues()
{
    std::array<int, 101> table{};

    for (int i = 0; i <= 50; ++i)
        table[(size_t) i] = (41 * i + 5) / 10;

    for (int i = 51; i <= 100; ++i)
        table[(size_t) i] = 155 + i;

    return table;
}
} // namespace detail

/** The flagship's headphone volume code (0 to 255) for each whole attenuation from -100 dB
    (entry 0) to 0 dB (entry 100); the codes rise strictly. */
inline constexpr std::array<int, 101> outputVolumeValues = detail::makeOutputVolumeValues();
} // namespace shared::LUTs
