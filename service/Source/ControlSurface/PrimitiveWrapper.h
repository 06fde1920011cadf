#pragma once

#include "VTWrapper.h"

#include "EuCon/EuControl.h"
#include "EuCon/EuPrimitiveControl.h"

/** Binds one primitive of an EuCon control to a `param` node (see VTWrapper). Every step starts
    by looking the primitive up in its control; when it is missing or of another class the step
    does nothing. Numbers are shown as the current value (float) or as entry 1 or 0 (int); texts
    are shown with ChangeText.
*/
template <typename Primitive, typename T> class PrimitiveWrapper : public VTWrapper<T>
{
public:
    PrimitiveWrapper (ExProcessor* processorToUse, EuControl* containerToUse, unsigned int primitiveIdToUse)
        : VTWrapper<T> (processorToUse)
        , container (containerToUse)
        , primitiveId (primitiveIdToUse)
    {
    }

    /** Tree to surface: shows the value and stores it; without a primitive nothing changes. */
    void valueChangeRequest (T value) override
    {
        auto* primitive = lookUpPrimitive();

        if (primitive == nullptr)
            return;

        if constexpr (std::is_same_v<T, float>)
            primitive->SetCurrentValue (value);
        else if constexpr (std::is_same_v<T, int>)
            primitive->SetCurrentIndex ((unsigned short) (value != 0 ? 1 : 0), 0);
        else
            primitive->ChangeText (value, 0);

        this->storedValue.store (value);
    }

    /** Surface to tree, on the runtime's thread: stores the primitive's current value and hands the
        write to the message thread. */
    virtual void onValueChange()
    {
        auto* primitive = lookUpPrimitive();

        if (primitive == nullptr)
            return;

        if constexpr (std::is_same_v<T, UnifiedString>)
        {
            tEuString text;
            primitive->GetCurrentValue (text, 2);
            this->storedValue.storeFromSurface (UnifiedString (text));
        }
        else
        {
            T value{};
            primitive->GetCurrentValue (value);
            this->storedValue.storeFromSurface (value);
        }

        this->triggerAsyncUpdate();
    }

    /** The control that holds the primitive (not owned). */
    EuControl* const container;

    /** The primitive's number within the control. */
    const unsigned int primitiveId;

protected:
    /** Names the primitive after the bound param. Concrete wrappers call this last. */
    void _initialiseWithVT() override
    {
        auto* primitive = lookUpPrimitive();
        const auto& name = this->boundParam.getProperty (shared::IDs::name);

        if (primitive == nullptr || name.isVoid())
            return;

        const UnifiedString text (name.toString());
        primitive->SetUserVisibleName (text);
        primitive->SetSimpleFriendlyName (text);
    }

    /** The primitive, or null when the control has none of this class under primitiveId. */
    Primitive* lookUpPrimitive() const
    {
        EuPrimitiveControl* primitive = nullptr;

        if (container == nullptr || container->GetPrimitive (primitiveId, &primitive) != 0 || primitive == nullptr)
            return nullptr;

        return dynamic_cast<Primitive*> (primitive);
    }
};
