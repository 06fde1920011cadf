#pragma once

namespace UacLib
{
/** The result of every device and request operation of the USB layer.

    Device handles answer success, exclusiveAccess or error; request operations pass on whatever
    code the handle gave, so callers test for success rather than for a list of failures. */
enum ReturnStatus : int
{
    success = 0,
    exclusiveAccess = 1,
    error = 2,
    notImplemented = 7,
    fileMissing = 10,
    fileUnreadable = 11,
    noDfuInterface = 12
};
} // namespace UacLib
