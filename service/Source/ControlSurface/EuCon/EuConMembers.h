#pragma once

#include <algorithm>
#include <vector>

/** The lists of members that EuCon objects keep (nodes, processors, controls): each member at most
    once, in the order it joined. */
namespace EuConMembers
{
/** Appends `member` unless it is already there; false when it was. */
template <typename T> bool join (std::vector<T*>& members, T* member)
{
    if (std::find (members.begin(), members.end(), member) != members.end())
        return false;

    members.push_back (member);
    return true;
}

/** Removes `member`; false when it was not there. */
template <typename T> bool leave (std::vector<T*>& members, T* member)
{
    const auto found = std::find (members.begin(), members.end(), member);

    if (found == members.end())
        return false;

    members.erase (found);
    return true;
}
} // namespace EuConMembers
