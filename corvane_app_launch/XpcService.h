#pragma once

namespace Corvane::AppLaunch
{
/** Registration for USB matching events through a system event stream, which this platform does
    not offer (device arrival is watched by the USB layer instead). Logs that it is unsupported
    and returns false. */
bool registerXpcService();
} // namespace Corvane::AppLaunch
