#pragma once

#include "EuCon/EuControl.h"

#include <map>

class EuControlKnobCell;

/** A row of knob cells, each under the array index the array gives; a cell can open a child
    array (a deeper level of the same section). */
class EuControlKnobCellArray : public EuControl
{
public:
    explicit EuControlKnobCellArray (EuProcessor* processor);
    ~EuControlKnobCellArray() override;

    /** Appends the cell; `index` receives its array index. */
    int PushBack (EuControlKnobCell* cell, unsigned int& index);

    /** Adds the cell as a peer of the cell under `peerIndex`; `index` receives its own index. */
    int AddPeerKnobCell (unsigned int peerIndex, EuControlKnobCell* cell, unsigned int& index);

    /** The cell under `index` opens `child`. */
    int AddChild (unsigned int index, EuControlKnobCellArray& child);

    int Remove (unsigned int index);
    int RemoveChild (unsigned int key);

    /** The cell under that array index, or null. */
    EuControl* getCell (unsigned int index) const;

    /** The array index of the cell a peer was added to, for each peer. */
    const std::map<unsigned int, unsigned int>& getPeers() const { return peers; }

    /** The child arrays by the key they were added under (never dereferenced here). */
    const std::map<unsigned int, EuControlKnobCellArray*>& getChildren() const { return children; }

private:
    void memberGone (EuControl& member) override;
    unsigned int append (EuControlKnobCell& cell);

    std::map<unsigned int, EuControl*> cells;
    std::map<unsigned int, unsigned int> peers;
    std::map<unsigned int, EuControlKnobCellArray*> children;
    unsigned int nextIndex = 0;
};
