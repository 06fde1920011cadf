#pragma once

namespace shared::importExport
{
/** The outcome of a profile-file test or import, told to the device service's import-error
    alert. The numbers are shared with the SoundID link and must not change. */
enum COMPATIBILITY_ISSUE_TYPE
{
    NO_ISSUE = 0,                ///< the test passed, or the import finished
    FIRMWARE_INCOMPATIBLE = 1,   ///< the device firmware is incompatible
    VERSION_TOO_OLD = 2,         ///< the file's or the device's version is below the minimum
    INVALID_PROFILE_DATA = 4,    ///< the profile data (or the requested slot) is invalid
    DEVICE_NOT_FOUND = 5,        ///< the target device cannot be found
    INVALID_FILE_PATH = 6,       ///< the file path is invalid or inaccessible
    PRODUCT_MISMATCH = 8,        ///< the profile belongs to another product
    SOUNDID_PROFILE_MISMATCH = 9 ///< a SoundID profile does not fit the device
};
} // namespace shared::importExport
