#pragma once

#include "uac/UacExtensionUnit.h"

namespace UacLib
{
/** A kind of the maker's vendor extension unit, as a stateless protocol: each operation is one
    GET CUR or SET CUR with a fixed control selector on the extension unit passed in.

    One instance of every kind exists from static initialisation on and is listed by
    getAllXUTypes(). */
class UacXUBase
{
public:
    /** Registers the object in the list of kinds. */
    UacXUBase();

    /** Leaves the list, so it never holds an object that is gone. */
    virtual ~UacXUBase();

    /** The wExtensionCode of the units this kind serves. */
    virtual uint16_t getExtensionCode() const = 0;

    /** Every kind, in order of construction. */
    static juce::Array<UacXUBase*>& getAllXUTypes();

protected:
    static ReturnStatus getBool (UacExtensionUnit*, char selector, char channel, bool& value);
    static ReturnStatus setBool (UacExtensionUnit*, char selector, char channel, bool value);
    static ReturnStatus getByte (UacExtensionUnit*, char selector, char channel, unsigned char& value);
    static ReturnStatus setByte (UacExtensionUnit*, char selector, char channel, unsigned char value);
    static ReturnStatus getLevel (UacExtensionUnit*, char selector, char channel, double& value);
    static ReturnStatus setLevel (UacExtensionUnit*, char selector, char channel, double value);
    static ReturnStatus getInt (UacExtensionUnit*, char selector, char channel, int& value);
    static ReturnStatus setInt (UacExtensionUnit*, char selector, char channel, int value);
};
} // namespace UacLib
