#pragma once

#include "ControlKnobCell.h"
#include "ControlWrapper.h"
#include "KnobIndex.h"

#include "EuCon/EuControlKnobCellArray.h"

#include <map>
#include <memory>
#include <optional>

/** A knob set: an EuCon knob-cell array whose cells it owns, keyed by the array index the array
    gives, and whose cells may open child sets (members of the same strip, not owned). */
class ControlKnobSet : public ControlWrapper<EuControlKnobCellArray>
{
public:
    ControlKnobSet (const tEuString& persistenceId, const tEuString& name, ExProcessor* processor);

    /** Removes its cells and child sets from the array, then deletes its cells. */
    ~ControlKnobSet() override;

    using ControlWrapper::initialise;

    /** Sets attributes 56 and 35 and the id, adds and freezes the array, and keeps the id; does
        nothing without a processor. */
    void initialise (unsigned int id, int attr35) override;

    /** Adds a cell named `name` at `index` (a peer of the cell at that index when the index says
        so). A position already pushed adds nothing and gives the cell already there. Null
        without a processor. */
    ControlKnobCell* addKnobCell (KnobIndex index, tEuString name, tRING ring);

    /** Adds an inactive cell that shows an empty text and carries the layout id `layoutId`. */
    void addBlankKnobCell (KnobIndex index, const char* layoutId, tEuString name);

    /** The cell at `index` opens `child`. */
    void addChildKnobSet (KnobIndex index, ControlKnobSet& child);

    unsigned int setId = 0;
    size_t pushedCount = 0;
    std::map<unsigned int, std::unique_ptr<ControlKnobCell>> cells;
    std::map<unsigned int, ControlKnobSet*> children;

private:
    /** The array index of the first cell with that knob index, if any. */
    std::optional<unsigned int> findCell (const KnobIndex& index) const;
};
