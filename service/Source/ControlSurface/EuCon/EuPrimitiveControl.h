#pragma once

#include "EuCon/EuCommon.h"

#include <mutex>
#include <vector>

class EuControl;

/** One value-carrying part of a control: a table of entries (each a value and its long, medium
    and short texts) and the current value the surface shows. The client sets it up and writes it
    on the message thread; the runtime changes and reads the current value from its own thread,
    so the table and the current value are guarded by a lock.
*/
class EuPrimitiveControl : public EuCommon
{
public:
    /** One table entry. */
    struct Entry
    {
        float value = 0.0f;
        tEuString longText, mediumText, shortText;
    };

    EuPrimitiveControl (EuControl& parent, unsigned int id);

    /** Makes an empty table of `count` entries of the given kind. */
    int Initialize (tTYP type, unsigned short count);

    /** Entry `index` holds `value`; the runtime words its text with `decimals` decimals (-1: its
        own choice). */
    int LoadValueAt (unsigned short index, float value, int decimals);

    /** Entry `index` shows `text`. */
    int LoadValueAt (unsigned short index, const tEuString& text);

    /** Entry `index` shows three text lengths. */
    int LoadValueAt (unsigned short index, const tEuString& mediumText, const tEuString& shortText,
                     const tEuString& longText);

    /** Entries min, min + 1, ... max, as far as the table reaches. */
    int LoadValueTableInterpolated (int min, int max);

    int GetValueAt (unsigned short index, tEuString& text, tSTRLEN length);
    int GetValueAt (unsigned short index, float& value);

    int SetCurrentValue (float value);
    int SetCurrentIndex (unsigned short index, unsigned int flags);
    int ChangeText (const tEuString& text, unsigned short flags);

    int GetCurrentValue (float& value);
    int GetCurrentValue (int& value);
    int GetCurrentValue (tEuString& text, tSTRLEN length);

    int Freeze();
    int Reset();
    int Refresh();
    int Thaw();

    /** The control that holds this primitive: 0 and the control. */
    int GetParent (EuControl** parent);

    unsigned int getId() const { return id; }
    tTYP getTableType() const;
    std::vector<Entry> getTable() const;
    int getCurrentIndex() const;
    float getCurrentValue() const;
    tEuString getCurrentText() const;

    /** The surface moved the primitive to `value` (the runtime's side; reports nothing). */
    void setFromSurface (float value);

    /** The surface entered `text` (the runtime's side; reports nothing). */
    void setFromSurface (const tEuString& text);

private:
    EuControl& parent;
    const unsigned int id;

    mutable std::mutex lock;
    tTYP tableType = kEuIntegerTable;
    std::vector<Entry> table;
    int currentIndex = 0;
    float currentValue = 0.0f;
    tEuString currentText;
};
