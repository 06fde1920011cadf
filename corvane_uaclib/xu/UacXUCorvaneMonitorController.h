/*
 * Binds each monitoring control to a fixed control selector. Every control is on channel 0 except
 * function-key modes (16) and output trims (23), which take a channel. Each accessor goes through
 * the UacXUBase helper for its value type: bool, byte, level (double) or int. The one exception is
 * setFunctionKeyMode, which narrows the value and sends it directly.
 */
#pragma once

#include "xu/UacXUBase.h"

namespace UacLib
{
/** The monitor controller unit: mono, polarity, cut, dim, talkback, volumes, sources and trims of
    the monitoring section. Levels are decibels in 1/256 units. */
class UacXUCorvaneMonitorController : public UacXUBase
{
public:
    // Only this kind answers 1. The routing, blend, system and channel-parameter kinds all answer
    // 0, and the mono-mix kind answers 2.
    uint16_t getExtensionCode() const override { return 1; }

    // Mono on or off is selector 0. Mono mode (1) and mono attenuation (2) are separate controls
    // with their own selectors.
    ReturnStatus getMono (UacExtensionUnit* u, bool& v) const { return getBool (u, 0, 0, v); }
    ReturnStatus setMono (UacExtensionUnit* u, bool v) const { return setBool (u, 0, 0, v); }
    ReturnStatus getMonoMode (UacExtensionUnit* u, unsigned char& v) const { return getByte (u, 1, 0, v); }
    ReturnStatus setMonoMode (UacExtensionUnit* u, unsigned char v) const { return setByte (u, 1, 0, v); }
    // getLevel does not clear v, so with a null unit v keeps the caller's value, whereas getMono
    // leaves it false.
    ReturnStatus getMonoAtten (UacExtensionUnit* u, double& v) const { return getLevel (u, 2, 0, v); }
    ReturnStatus setMonoAtten (UacExtensionUnit* u, double v) const { return setLevel (u, 2, 0, v); }
    ReturnStatus getPolarity (UacExtensionUnit* u, bool& v) const { return getBool (u, 3, 0, v); }
    ReturnStatus setPolarity (UacExtensionUnit* u, bool v) const { return setBool (u, 3, 0, v); }
    ReturnStatus getCut (UacExtensionUnit* u, bool& v) const { return getBool (u, 4, 0, v); }
    ReturnStatus setCut (UacExtensionUnit* u, bool v) const { return setBool (u, 4, 0, v); }
    ReturnStatus getDim (UacExtensionUnit* u, bool& v) const { return getBool (u, 5, 0, v); }
    ReturnStatus setDim (UacExtensionUnit* u, bool v) const { return setBool (u, 5, 0, v); }
    ReturnStatus getDimAtten (UacExtensionUnit* u, double& v) const { return getLevel (u, 6, 0, v); }
    ReturnStatus setDimAtten (UacExtensionUnit* u, double v) const { return setLevel (u, 6, 0, v); }
    ReturnStatus getTalkback (UacExtensionUnit* u, bool& v) const { return getBool (u, 7, 0, v); }
    ReturnStatus setTalkback (UacExtensionUnit* u, bool v) const { return setBool (u, 7, 0, v); }
    ReturnStatus getTalkbackInput (UacExtensionUnit* u, unsigned char& v) const { return getByte (u, 8, 0, v); }
    ReturnStatus setTalkbackInput (UacExtensionUnit* u, unsigned char v) const { return setByte (u, 8, 0, v); }
    // Selector 12, read and written as one byte.
    ReturnStatus getMonitorOutputSel (UacExtensionUnit* u, unsigned char& v) const { return getByte (u, 12, 0, v); }
    ReturnStatus setMonitorOutputSel (UacExtensionUnit* u, unsigned char v) const { return setByte (u, 12, 0, v); }

    /** Reads the 4-byte mode of one function key. */
    ReturnStatus getFunctionKeyMode (UacExtensionUnit* u, char channel, int& v) const
    {
        // Reads a 4-byte int, although setFunctionKeyMode writes only 2 bytes.
        return getInt (u, 16, channel, v);
    }

    /** Writes the mode of one function key as its low 16 bits, the width the device takes. */
    ReturnStatus setFunctionKeyMode (UacExtensionUnit* u, char channel, int v) const
    {
        // Skips setInt so that the request carries a short. The cast keeps the low 16 bits: 70000
        // (0x11170) goes out as 4464 (0x1170). The null check is repeated here because the helper
        // is not used.
        return u != nullptr ? u->sendSetCurRequest (16, channel, (short) v) : ReturnStatus::error;
    }

    // Main, cue 1 and cue 2 volumes are consecutive level selectors 18 to 20 on channel 0.
    ReturnStatus getMainVolume (UacExtensionUnit* u, double& v) const { return getLevel (u, 18, 0, v); }
    ReturnStatus setMainVolume (UacExtensionUnit* u, double v) const { return setLevel (u, 18, 0, v); }
    ReturnStatus getCue1Volume (UacExtensionUnit* u, double& v) const { return getLevel (u, 19, 0, v); }
    ReturnStatus setCue1Volume (UacExtensionUnit* u, double v) const { return setLevel (u, 19, 0, v); }
    ReturnStatus getCue2Volume (UacExtensionUnit* u, double& v) const { return getLevel (u, 20, 0, v); }
    ReturnStatus setCue2Volume (UacExtensionUnit* u, double v) const { return setLevel (u, 20, 0, v); }
    ReturnStatus getSource (UacExtensionUnit* u, unsigned char& v) const { return getByte (u, 21, 0, v); }
    ReturnStatus setSource (UacExtensionUnit* u, unsigned char v) const { return setByte (u, 21, 0, v); }

    // The int channel is narrowed to char, the type every helper takes, so it has to fit in char.
    ReturnStatus getMonitorOutputTrim (UacExtensionUnit* u, int channel, double& v) const
    {
        return getLevel (u, 23, (char) channel, v);
    }

    ReturnStatus setMonitorOutputTrim (UacExtensionUnit* u, int channel, double v) const
    {
        return setLevel (u, 23, (char) channel, v);
    }

    /** Hands the device back to its stand-alone mode (the value is always 0). */
    ReturnStatus setStandAloneState (UacExtensionUnit* u) const { return setInt (u, 24, 0, 0); }

    // Selector 25, a bool on channel 0.
    ReturnStatus getHWMonitorMode (UacExtensionUnit* u, bool& v) const { return getBool (u, 25, 0, v); }
    ReturnStatus setHWMonitorMode (UacExtensionUnit* u, bool v) const { return setBool (u, 25, 0, v); }
};
} // namespace UacLib
