#pragma once

#include "values/ValueModel.h"

#include <map>
#include <memory>

namespace shared
{
/** The value models of one service by id. Models without an id receive automatic ids counting
    down from 2147483647, so they never meet the small explicit ids the device service uses.
*/
class ValueModelRepository
{
public:
    /** The model with that id, or an empty pointer. */
    std::shared_ptr<ValueModel> find (const int& id) const;

    /** Assigns the next automatic id when the model has none, then stores it under its id,
        replacing any model stored there. */
    void add (std::shared_ptr<ValueModel> model);

    /** Forgets the model with that id, if any. */
    void remove (int id);

    /** Forgets every model and restarts the automatic ids. */
    void reset();

private:
    int counter = 0;
    std::map<int, std::shared_ptr<ValueModel>> models;
};
} // namespace shared
