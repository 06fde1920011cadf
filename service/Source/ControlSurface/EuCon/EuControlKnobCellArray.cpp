/*
 * An array control that links knob cells by index and child arrays by key. Each appended cell
 * takes the next value of nextIndex and gets a back-link through adopt; AddPeerKnobCell also
 * records the peer index under the new index. Remove and the destructor clear the back-links, and
 * a cell destroyed first drops itself through memberGone.
 */
#include "EuCon/EuControlKnobCellArray.h"

#include "EuCon/EuControlKnobCell.h"

EuControlKnobCellArray::EuControlKnobCellArray (EuProcessor* processorToUse)
    : EuControl (processorToUse)
{
}

EuControlKnobCellArray::~EuControlKnobCellArray()
{
    leaveMembers (cells);
}

unsigned int EuControlKnobCellArray::append (EuControlKnobCell& cell)
{
    // The index is post-incremented, so each append gets the next value and an index freed by
    // Remove is not handed out again.
    const auto index = nextIndex++;
    cells[index] = &cell;
    adopt (cell, index);
    return index;
}

int EuControlKnobCellArray::PushBack (EuControlKnobCell* cell, unsigned int& index)
{
    // A null cell is reported and gives 1, leaving index unchanged.
    if (cell == nullptr)
    {
        report ("PushBack", {cell});
        return 1;
    }

    index = append (*cell);
    report ("PushBack", {cell, (long long) index});
    return 0;
}

int EuControlKnobCellArray::AddPeerKnobCell (unsigned int peerIndex, EuControlKnobCell* cell, unsigned int& index)
{
    if (cell == nullptr)
    {
        report ("AddPeerKnobCell", {(long long) peerIndex, cell});
        return 1;
    }

    index = append (*cell);
    peers[index] = peerIndex;
    report ("AddPeerKnobCell", {(long long) peerIndex, cell, (long long) index});
    return 0;
}

int EuControlKnobCellArray::AddChild (unsigned int index, EuControlKnobCellArray& child)
{
    // Replaces any child under the same index; child arrays get no back-link.
    children[index] = &child;
    report ("AddChild", {(long long) index, &child});
    return 0;
}

int EuControlKnobCellArray::Remove (unsigned int index)
{
    report ("Remove", {(long long) index});
    const auto found = cells.find (index);

    if (found == cells.end())
        return 1;

    // The cell's back-link is cleared before the entry is erased, together with any peer record
    // under that index.
    leaveMembers ({*found});
    cells.erase (found);
    peers.erase (index);
    return 0;
}

int EuControlKnobCellArray::RemoveChild (unsigned int key)
{
    report ("RemoveChild", {(long long) key});
    // Gives 1 when no child had that key.
    return children.erase (key) > 0 ? 0 : 1;
}

EuControl* EuControlKnobCellArray::getCell (unsigned int index) const
{
    const auto found = cells.find (index);
    return found != cells.end() ? found->second : nullptr;
}

void EuControlKnobCellArray::memberGone (EuControl& member)
{
    // Called from a cell's destructor, so the array keeps no pointer to a destroyed cell.
    forgetMember (cells, member);
}
