/*
 * Implements a primitive's entry table and current value and text, each read or written under one
 * mutex. Every client-facing call reports its name and arguments and returns 0, or 1 when an index
 * is outside the table. Reports are made outside the lock. The surface side goes through
 * setFromSurface, which reports nothing. Freeze, Reset, Refresh and Thaw do nothing except report.
 */
#include "EuCon/EuPrimitiveControl.h"

#include "EuCon/EuConRuntime.h"

#include <cmath>

EuPrimitiveControl::EuPrimitiveControl (EuControl& parentControl, unsigned int primitiveId)
    : parent (parentControl)
    , id (primitiveId)
{
}

int EuPrimitiveControl::Initialize (tTYP type, unsigned short count)
{
    {
        std::lock_guard<std::mutex> guard (lock);
        tableType = type;
        // Resizing replaces every entry with a default one (value 0, empty texts), but the current
        // index and value are kept.
        table.assign (count, Entry());
    }

    report ("Initialize", {(long long) type, (long long) count});
    return 0;
}

int EuPrimitiveControl::LoadValueAt (unsigned short index, float value, int decimals)
{
    // The text is formatted before the lock is taken. Out-of-range calls are still reported, even
    // though they store nothing.
    const auto text = EuConRuntime::formatEntry (value, decimals);
    report ("LoadValueAt", {(long long) index, (double) value, (long long) decimals});
    std::lock_guard<std::mutex> guard (lock);

    if (index >= table.size())
        return 1;

    table[index].value = value;
    table[index].longText = text;
    return 0;
}

int EuPrimitiveControl::LoadValueAt (unsigned short index, const tEuString& text)
{
    report ("LoadValueAt", {(long long) index, text});
    std::lock_guard<std::mutex> guard (lock);

    if (index >= table.size())
        return 1;

    table[index].longText = text;
    return 0;
}

int EuPrimitiveControl::LoadValueAt (unsigned short index, const tEuString& mediumText, const tEuString& shortText,
                                     const tEuString& longText)
{
    report ("LoadValueAt", {(long long) index, mediumText, shortText, longText});
    std::lock_guard<std::mutex> guard (lock);

    if (index >= table.size())
        return 1;

    table[index].longText = longText;
    table[index].mediumText = mediumText;
    table[index].shortText = shortText;
    return 0;
}

int EuPrimitiveControl::LoadValueTableInterpolated (int min, int max)
{
    report ("LoadValueTableInterpolated", {(long long) min, (long long) max});
    std::lock_guard<std::mutex> guard (lock);

    // Widened to long long so that min + i cannot overflow an int. For example, min -2, max 1 and
    // a table of 6 set entries 0 to 3 to -2, -1, 0 and 1, and leave entries 4 and 5 alone. When
    // min is greater than max, nothing is set. Medium and short texts are never touched.
    for (size_t i = 0; i < table.size() && (long long) min + (long long) i <= (long long) max; ++i)
    {
        const auto value = (long long) min + (long long) i;
        table[i].value = (float) value;
        table[i].longText = std::to_wstring (value);
    }

    return 0;
}

int EuPrimitiveControl::GetValueAt (unsigned short index, tEuString& text, tSTRLEN length)
{
    {
        std::lock_guard<std::mutex> guard (lock);

        if (index >= table.size())
            return 1;

        // Only the long text is returned. The length is reported but not used to cut the text.
        text = table[index].longText;
    }

    report ("GetValueAt", {(long long) index, text, (long long) length});
    return 0;
}

int EuPrimitiveControl::GetValueAt (unsigned short index, float& value)
{
    {
        std::lock_guard<std::mutex> guard (lock);

        if (index >= table.size())
            return 1;

        value = table[index].value;
    }

    report ("GetValueAt", {(long long) index, (double) value});
    return 0;
}

int EuPrimitiveControl::SetCurrentValue (float value)
{
    {
        std::lock_guard<std::mutex> guard (lock);
        currentValue = value;
    }

    report ("SetCurrentValue", {(double) value});
    return 0;
}

int EuPrimitiveControl::SetCurrentIndex (unsigned short index, unsigned int flags)
{
    {
        std::lock_guard<std::mutex> guard (lock);
        currentIndex = index;
        // Past the end of the table, the index itself becomes the value. With 3 entries, index 5
        // gives 5.0.
        currentValue = index < table.size() ? table[index].value : (float) index;
    }

    report ("SetCurrentIndex", {(long long) index, (long long) flags});
    return 0;
}

int EuPrimitiveControl::ChangeText (const tEuString& text, unsigned short flags)
{
    {
        std::lock_guard<std::mutex> guard (lock);
        currentText = text;
    }

    report ("ChangeText", {text, (long long) flags});
    return 0;
}

int EuPrimitiveControl::GetCurrentValue (float& value)
{
    value = getCurrentValue();
    report ("GetCurrentValue", {(double) value});
    return 0;
}

int EuPrimitiveControl::GetCurrentValue (int& value)
{
    // Rounds half away from zero, so 2.5 gives 3 and -2.5 gives -3.
    value = (int) std::lround (getCurrentValue());
    report ("GetCurrentValue", {(long long) value});
    return 0;
}

int EuPrimitiveControl::GetCurrentValue (tEuString& text, tSTRLEN length)
{
    text = getCurrentText();
    report ("GetCurrentValue", {text, (long long) length});
    return 0;
}

int EuPrimitiveControl::Freeze()
{
    report ("Freeze");
    return 0;
}

int EuPrimitiveControl::Reset()
{
    report ("Reset");
    return 0;
}

int EuPrimitiveControl::Refresh()
{
    report ("Refresh");
    return 0;
}

int EuPrimitiveControl::Thaw()
{
    report ("Thaw");
    return 0;
}

int EuPrimitiveControl::GetParent (EuControl** control)
{
    report ("GetParent");

    // A null out-pointer gives 1.
    if (control == nullptr)
        return 1;

    *control = &parent;
    return 0;
}

tTYP EuPrimitiveControl::getTableType() const
{
    std::lock_guard<std::mutex> guard (lock);
    return tableType;
}

std::vector<EuPrimitiveControl::Entry> EuPrimitiveControl::getTable() const
{
    std::lock_guard<std::mutex> guard (lock);
    // Returns a copy, so the caller never holds a reference into the guarded table.
    return table;
}

int EuPrimitiveControl::getCurrentIndex() const
{
    std::lock_guard<std::mutex> guard (lock);
    return currentIndex;
}

float EuPrimitiveControl::getCurrentValue() const
{
    std::lock_guard<std::mutex> guard (lock);
    return currentValue;
}

tEuString EuPrimitiveControl::getCurrentText() const
{
    std::lock_guard<std::mutex> guard (lock);
    return currentText;
}

void EuPrimitiveControl::setFromSurface (float value)
{
    std::lock_guard<std::mutex> guard (lock);
    currentValue = value;

    // Exact float comparison with no break, so the last matching entry wins. When no entry
    // matches, currentIndex stays as it was while currentValue still changes.
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].value == value)
            currentIndex = (int) i;
}

void EuPrimitiveControl::setFromSurface (const tEuString& text)
{
    std::lock_guard<std::mutex> guard (lock);
    currentText = text;
}
