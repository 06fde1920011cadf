#pragma once

#include <string>

/* The value types of the EuCon client interface. The numbers they carry (attribute ids, ring
   modes, switch modes, type codes, string-length classes) mean whatever the runtime makes of
   them; the client passes them on unchanged. */

/** A text of the EuCon interface: wide characters. */
using tEuString = std::wstring;

/** The surface family a layout file is meant for, given as two texts. */
struct tSurfaceID
{
    tEuString first;
    tEuString second;
};

/** An event code of a runtime callback. */
using tEVT = int;

/** The event code with which the runtime reports that the surface changed a primitive. */
constexpr tEVT kEuPrimitiveChanged = 43;

/** How a knob's position ring is lit. */
using tRING = int;

/** Which of a text's lengths (long, medium, short) is asked for. */
using tSTRLEN = int;

/** The kind of a primitive's value table. */
using tTYP = int;

constexpr tTYP kEuIntegerTable = 0;
constexpr tTYP kEuFloatTable = 1;
constexpr tTYP kEuTextTable = 2;

/** How a switch primitive behaves when pressed. */
using tSWITCH = int;

/** The kind of track a channel strip stands for. */
using tTRACK = unsigned int;

/** The priority of the runtime's own threads. */
using tThreadPriority = int;
