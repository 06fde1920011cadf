/*
 * Scans each listed language id for an exact match; if none are listed, it returns false.
 */
#include "usb/UsbString.h"

namespace UacLib
{
bool UsbString::isLanguageSupported (LanguageCode code) const
{
    for (unsigned int i = 0; i < getNumberOfLanguages(); ++i)
        if (getLanguageAtIndex (i) == code)
            return true;

    return false;
}
} // namespace UacLib
