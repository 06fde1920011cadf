#pragma once

#include "IndexedSoftKeyContainer.h"
#include "VTWrapper.h"

/** A one-of-many selector: a bank with one key per entry of an int param's lookup model, named by
    the upper-cased entry names, in model order. The param's value lights its key (an unknown
    value lights member 0); a pressed key writes its entry's value into the param through the
    value model.
*/
class ControlComboBox : public IndexedSoftKeyContainer, public VTWrapper<int>
{
public:
    ControlComboBox (tEuString persistenceId, tEuString name, ExProcessor* processor);

    /** Adds a held key named `name` for the value `value`. */
    ControlSwitch* addSwitch (tEuString name, int value);

    /** Turns every key off. */
    void resetAllSwitches();

    /** Shows the param's value: lights its key alone. */
    void valueChangeRequest (int value) override;

    /** A surface press (runtime's thread): lights the pressed key alone, stores its entry's value
        (0 for a key without one) and hands the write to the message thread. */
    void selectFromSurface (unsigned int primitiveIndex, unsigned int memberId);

protected:
    /** Adds one key per entry of the param's lookup model. */
    void _initialiseWithVT() override;
};
