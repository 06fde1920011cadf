#pragma once

#include "EuCon/EuCommon.h"

#include <map>
#include <memory>

class EuPrimitiveControl;
class EuProcessor;

/** A control of a processor (fader, knob, switch, display and others). It owns numbered
    primitives, which carry the values; each control class makes its own set. Message thread
    only, except that the runtime reads the primitives from its own thread.
*/
class EuControl : public EuCommon
{
public:
    /** A control attached to `processor` (which may be null); it is shown once added with
        EuProcessor::AddControl. */
    explicit EuControl (EuProcessor* processor);
    ~EuControl() override;

    int SetId (unsigned int id);
    int Freeze();
    int Thaw();

    /** The primitive with that id: 0 and the primitive, or non-zero and null. */
    int GetPrimitive (unsigned int id, EuPrimitiveControl** primitive);

    /** The id the array that holds this control gave it; 0 when it is in none. */
    unsigned int GetMemberControlId();

    unsigned int getId() const { return id; }
    EuProcessor* getProcessor() const { return processor; }
    bool isFrozen() const { return frozen; }

    /** The primitive with that id, or null; reports nothing (for the runtime's side). */
    EuPrimitiveControl* findPrimitive (unsigned int primitiveId) const;

protected:
    template <typename Primitive> void addPrimitive (unsigned int primitiveId)
    {
        primitives[primitiveId] = std::make_unique<Primitive> (*this, primitiveId);
    }

    /** A member of this array is being destroyed. */
    virtual void memberGone (EuControl&) {}

    /** Makes `member` a member of this array under `memberId`. */
    void adopt (EuControl& member, unsigned int memberId);

    /** Drops `member` from an array's members. */
    static void forgetMember (std::map<unsigned int, EuControl*>& members, const EuControl& member);

    /** Tells every member that this array is gone. */
    void leaveMembers (const std::map<unsigned int, EuControl*>& members);

private:
    friend class EuProcessor;
    void processorGone() { processor = nullptr; }

    EuProcessor* processor;
    EuControl* array = nullptr;
    unsigned int id = 0;
    unsigned int memberControlId = 0;
    bool frozen = false;
    std::map<unsigned int, std::unique_ptr<EuPrimitiveControl>> primitives;
};
