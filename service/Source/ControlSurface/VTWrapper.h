#pragma once

#include "ExProcessor.h"
#include "StoredValue.h"
#include "UnifiedString.h"

#include "model/IDs.h"
#include "parameters/PropertyListener.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

/** How a bound value travels between a tree property and T. */
template <typename T> struct VTConversion
{
    static T fromVar (const juce::var& v) { return static_cast<T> (v); }
    static juce::var toVar (T value) { return value; }
};

template <> struct VTConversion<float>
{
    static float fromVar (const juce::var& v) { return (float) v; }
    static juce::var toVar (float value) { return (double) value; }
};

template <> struct VTConversion<UnifiedString>
{
    static UnifiedString fromVar (const juce::var& v) { return UnifiedString (v); }
    static juce::var toVar (const UnifiedString& value) { return value.toString(); }
};

/** Binds one value of the surface to the "value" of a `param` node, in both directions.

    Tree to surface: a listener on the param passes every new value to valueChangeRequest, on the
    thread that changed the tree (the message thread). Surface to tree: the runtime's thread stores
    the surface's value and triggers an asynchronous update; on the message thread updateFunction
    then writes the stored value through the param's value model. Several surface changes before
    the message thread runs end in one write of the last value. Destroying the wrapper cancels a
    pending write.
*/
template <typename T> class VTWrapper : public juce::AsyncUpdater
{
public:
    /** `processor` gives the value models; it may be null, and then nothing is written. */
    explicit VTWrapper (ExProcessor* processorToUse)
        : processor (processorToUse)
    {
    }

    ~VTWrapper() override { cancelPendingUpdate(); }

    void handleAsyncUpdate() override
    {
        storedValue.takeUp();
        updateFunction();
    }

    /** Binds to `param`: builds the surface side, then follows the param's "value". */
    virtual void initialiseWithVT (const juce::ValueTree& param)
    {
        boundParam = param;
        _initialiseWithVT();
        updateFunction = [this] { writeStoredValue(); };
        listener = std::make_unique<shared::PropertyListener> (
            boundParam, shared::IDs::value,
            [this] (const juce::var& value) { valueChangeRequest (VTConversion<T>::fromVar (value)); }, true);

        const auto& current = boundParam.getProperty (shared::IDs::value);

        if (!current.isVoid())
        {
            const auto value = VTConversion<T>::fromVar (current);
            storedValue.store (value);
            valueChangeRequest (value);
        }
    }

    /** Shows a value of the tree on the surface. */
    virtual void valueChangeRequest (T value) = 0;

    /** Runs on the message thread after a surface change; does nothing until bound. Owners may
        replace it with an action of their own. */
    std::function<void()> updateFunction = [] {};

    /** The last value exchanged with the surface. */
    StoredValue<T> storedValue;

    /** Follows the bound param's "value"; null until bound. */
    std::unique_ptr<shared::PropertyListener> listener;

    /** The bound `param` node; invalid until bound. */
    juce::ValueTree boundParam;

protected:
    /** Builds the surface side of the binding for boundParam. */
    virtual void _initialiseWithVT() = 0;

    /** The bound param's value model; empty without a processor or a model. */
    std::shared_ptr<shared::ValueModel> boundValueModel() const
    {
        return processor != nullptr ? processor->getParamValueModel (boundParam) : nullptr;
    }

    ExProcessor* processor;

private:
    /** Writes the stored value, constrained by the param's value model, into the param; without a
        model nothing is written. */
    void writeStoredValue()
    {
        if (listener == nullptr)
            return;

        if (auto model = boundValueModel())
            listener->getTree().setProperty (shared::IDs::value,
                                             model->constrain (VTConversion<T>::toVar (storedValue.load())), nullptr);
    }

    JUCE_DECLARE_NON_COPYABLE (VTWrapper)
};
