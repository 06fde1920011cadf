#pragma once

/** The one log line of a failed device request in the control models: the source file's path as
    the build records it, ":", the line, " - USB Error: " and the result code. Callers pass
    __FILE__ and __LINE__ of the request.
*/
class UsbErrorLog
{
public:
    /** Writes the line for a non-zero result; nothing for 0. Returns whether the result was 0. */
    static bool check (int result, const char* file, int line);

    /** Writes the line. */
    static void write (int result, const char* file, int line);
};
