#pragma once

#include "ExProcessor.h"

#include "EuCon/EuConTypes.h"

/** Owns one EuCon control of a processor: names it at construction and adds it to the processor
    with its id; removes it from the processor when destroyed (after the derived wrapper has
    deleted its primitive bindings). The processor may be null: then the control is never added.
    Message thread only.
*/
template <typename Control> class ControlWrapper
{
public:
    ControlWrapper (const tEuString& persistenceId, const tEuString& name, ExProcessor* processorToUse)
        : control (processorToUse)
        , processor (processorToUse)
    {
        control.SetPersistenceID (persistenceId);
        control.SetUserVisibleName (name);
        control.SetSimpleFriendlyName (name);
    }

    virtual ~ControlWrapper()
    {
        if (processor != nullptr)
            processor->RemoveControl (control);
    }

    /** Gives the control its id and adds it to the processor. */
    virtual void initialise (unsigned int id)
    {
        control.SetId (id);
        addToProcessor();
    }

    /** The same, after setting attribute 35. */
    virtual void initialise (unsigned int id, int attr35)
    {
        control.SetAttribute2 (35, attr35, false);
        ControlWrapper::initialise (id);
    }

    Control control;

    /** The processor that holds the control (not owned); may be null. */
    ExProcessor* const processor;

protected:
    void addToProcessor()
    {
        if (processor != nullptr)
            processor->AddControl (control);
    }

private:
    JUCE_DECLARE_NON_COPYABLE (ControlWrapper)
};
