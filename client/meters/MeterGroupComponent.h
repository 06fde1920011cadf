#pragma once

/** One meter group of a device shown as a row of meters. */
class MeterGroupComponent
{
public:
    /** Where the group is shown: the main window's meter bridge (plain bars) or the metering
        window (meters with names, values and a scale). */
    enum STYLE
    {
        MAIN_WINDOW = 0,
        METERING_WINDOW = 1
    };
};
