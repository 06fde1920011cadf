/*
 * Turns a device's request journal into JSON objects and filters them. entries chooses the key set
 * by device kind and checks every filter key against it. filterValue parses each filter value into
 * the kind of var the entry would hold. entryOf then builds one object per journal record, and
 * matches decides whether it is kept. clear passes through to the journal of whichever simulation
 * the device has.
 */
#include "HostJournal.h"

#include "HostReply.h"

namespace corvane::test
{
namespace
{
// These lists must name the properties entryOf sets for each kind. They are used only to reject
// unknown filter keys.
const juce::StringArray uacKeys{"t",    "requestType", "request", "value", "index",  "length", "get",
                                "data", "unit",        "cs",      "ch",    "status", "done"};
const juce::StringArray compactKeys{"t",   "requestType", "request", "value", "index",    "length",
                                    "get", "data",        "result",  "type",  "instance", "parameter"};

constexpr uint8_t parameterRequest = 1;

juce::String hexOf (const std::vector<uint8_t>& bytes)
{
    // Lowercase hex with no separators: bytes 0x0A, 0xFF give "0aff".
    return juce::String::toHexString (bytes.data(), (int) bytes.size(), 0).toLowerCase();
}

juce::var entryOf (const SimulatedUacRequest& request)
{
    auto* entry = new juce::DynamicObject();
    entry->setProperty ("t", request.receivedMicros);
    entry->setProperty ("requestType", request.bmRequestType);
    entry->setProperty ("request", request.bRequest);
    entry->setProperty ("value", request.wValue);
    entry->setProperty ("index", request.wIndex);
    entry->setProperty ("length", request.wLength);
    // Stored as 1 or 0, so the filter get=1 is compared as a number.
    entry->setProperty ("get", request.isGet() ? 1 : 0);
    entry->setProperty ("data", hexOf (request.data));
    entry->setProperty ("unit", request.unitId());
    entry->setProperty ("cs", request.controlSelector());
    entry->setProperty ("ch", request.channel());
    entry->setProperty ("status", (int) request.status);
    entry->setProperty ("done", (int) request.lenDone);
    return entry;
}

juce::var entryOf (const VendorRequestRecord& record)
{
    auto* entry = new juce::DynamicObject();
    entry->setProperty ("t", (juce::int64) record.receivedMicros);
    entry->setProperty ("requestType", record.requestType);
    entry->setProperty ("request", record.request);
    entry->setProperty ("value", record.value);
    entry->setProperty ("index", record.index);
    entry->setProperty ("length", record.length);
    // Bit 0x80 of bmRequestType is the USB direction bit, which is set for a device-to-host
    // request.
    entry->setProperty ("get", (record.requestType & 0x80) != 0 ? 1 : 0);
    entry->setProperty ("data", hexOf (record.data));
    entry->setProperty ("result", record.result);

    if (record.request == parameterRequest)
    {
        // wValue = instance | parameter id << 8, wIndex = interface | type << 8.
        entry->setProperty ("type", record.index >> 8);
        entry->setProperty ("instance", record.value & 0xFF);
        entry->setProperty ("parameter", record.value >> 8);
    }

    return entry;
}

/** A filter value as the field's value is kept: a number (decimal or 0x hex) or text. */
juce::var filterValue (const juce::String& key, const juce::String& text)
{
    // Data is compared as lowercase text, the same form hexOf writes.
    if (key == "data")
        return text.toLowerCase();

    // "0x1F" gives 31 and "-5" gives -5. A minus sign after "0x", an empty body or more than 16
    // digits is rejected.
    const auto digits = text.startsWithIgnoreCase ("0x") ? text.substring (2) : text;
    const auto isHex = text.startsWithIgnoreCase ("0x");
    const auto body = digits.startsWithChar ('-') && !isHex ? digits.substring (1) : digits;

    if (body.isEmpty() || !body.containsOnly (isHex ? "0123456789abcdefABCDEF" : "0123456789") || body.length() > 16)
        throw HostCommandError ("filter " + key + "=" + text + ": not a number");

    return isHex ? digits.getHexValue64() : text.getLargeIntValue();
}

bool matches (const juce::var& entry, const juce::NamedValueSet& filter)
{
    for (const auto& pair : filter)
    {
        const auto& field = entry[pair.name];

        // String fields are compared as text and all others as int64, so the filter value=0x10
        // matches a stored 16.
        if (field.isString() ? field.toString() != pair.value.toString()
                             : (juce::int64) field != (juce::int64) pair.value)
            return false;
    }

    return true;
}
} // namespace

juce::Array<juce::var> HostJournal::entries (const HostDevices::Plugged& device, const juce::StringPairArray& filter)
{
    // The device's kind comes from whether it has a compact simulation.
    const auto& keys = device.compact != nullptr ? compactKeys : uacKeys;
    juce::NamedValueSet wanted;

    for (const auto& key : filter.getAllKeys())
    {
        // An unknown key throws before any journal entry is built.
        if (!keys.contains (key))
            throw HostCommandError ("filter key " + key +
                                    " unknown for this device; known: " + keys.joinIntoString (", "));

        wanted.set (key, filterValue (key, filter[key]));
    }

    juce::Array<juce::var> found;

    const auto keep = [&] (juce::var entry)
    {
        if (matches (entry, wanted))
            found.add (std::move (entry));
    };

    // Entries keep the journal's order.
    if (device.compact != nullptr)
        for (const auto& record : device.compact->getJournal())
            keep (entryOf (record));
    else
        for (const auto& request : device.uac->getJournal())
            keep (entryOf (request));

    return found;
}

void HostJournal::clear (const HostDevices::Plugged& device)
{
    if (device.compact != nullptr)
        device.compact->clearJournal();
    else
        device.uac->clearJournal();
}
} // namespace corvane::test
