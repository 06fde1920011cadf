#pragma once

#include "ControlSwitch.h"
#include "ControlWrapper.h"

#include "EuCon/EuControlSwitchArray.h"

#include <map>
#include <memory>
#include <optional>

/** A bank of soft keys: an EuCon switch array whose keys it owns, found by the member id the
    array gives them. Keys are added on the message thread while the processor is built; surface
    presses arrive on the runtime's thread through onValueChange.
*/
class SoftKeyContainer : public ControlWrapper<EuControlSwitchArray>
{
public:
    SoftKeyContainer (tEuString persistenceId, tEuString name, ExProcessor* processor);

    /** Deletes the keys before the array leaves the processor. */
    ~SoftKeyContainer() override;

    /** Sets attribute 56 and the id, and adds the array to the processor. */
    void initialise (unsigned int id) override;

    /** The same, with attribute 35 set right after attribute 56. */
    void initialise (unsigned int id, int attr35) override;

    /** Adds a key named `name` (its persistence id `persistenceId`, or the name when empty); null
        without a processor. */
    ControlSwitch* addSoftKey (tEuString name, tEuString persistenceId);

    /** Adds the given key; without a processor it stays with the caller and null is returned. */
    ControlSwitch* addSoftKey (std::unique_ptr<ControlSwitch>&& key);

    /** Shows a value on the key with that member id; unknown ids are ignored. */
    void valueChangeRequest (int value, unsigned int memberId);

    /** A surface press (runtime's thread): stores the key's state and hands its action to the
        message thread. Ignored unless the key exists and the primitive index is 0. */
    void onValueChange (unsigned int primitiveIndex, unsigned int memberId);

    /** The key with that member id, or null. */
    ControlSwitch* getSwitch (unsigned int memberId) const;

    std::map<unsigned int, std::unique_ptr<ControlSwitch>> switches;

private:
    void addSetUp (std::optional<int> attr35, unsigned int id);
};
