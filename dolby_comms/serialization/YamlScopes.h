#pragma once

#include <vector>

namespace Dolby
{
namespace Comms_Serialization
{

/** The open keys of a YAML walk, innermost last. The writer and the reader keep the same stack, so
    the reader expects exactly the indentation the writer produced. */
class YamlScopes
{
public:
    enum Kind
    {
        KEY = 0,        // a key whose value has no member yet
        OBJECT = 1,     // a key whose value has members
        LIST = 2,       // a key whose value is a list
        COUNT = 3,      // the "size" key of a list
        ITEM = 4,       // a list item with nothing written yet
        ITEM_OBJECT = 5 // a list item that holds an object
    };

    bool empty() const { return kinds.empty(); }
    Kind innermost() const { return kinds.back(); }

    /** "size": the innermost key becomes a list and a count scope opens. */
    void openCount()
    {
        if (!kinds.empty())
            kinds.back() = LIST;
        kinds.push_back (COUNT);
    }

    void openItem() { kinds.push_back (ITEM); }

    /** A named key: its parent now holds members. */
    void openKey()
    {
        if (!kinds.empty() && kinds.back() == KEY)
            kinds.back() = OBJECT;
        else if (!kinds.empty() && kinds.back() == ITEM)
            kinds.back() = ITEM_OBJECT;
        kinds.push_back (KEY);
    }

    /** Closes the innermost scope; true when none is left open. */
    bool close()
    {
        if (!kinds.empty())
            kinds.pop_back();
        return kinds.empty();
    }

    /** Four spaces for every open scope that is not a list. */
    size_t indentation() const
    {
        size_t spaces = 0;
        for (const auto kind : kinds)
            spaces += kind == LIST ? 0 : 4;
        return spaces;
    }

private:
    std::vector<Kind> kinds;
};

} // namespace Comms_Serialization
} // namespace Dolby
