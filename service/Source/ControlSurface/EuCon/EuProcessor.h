#pragma once

#include "EuCon/EuCommon.h"

#include <vector>

class EuControl;
class EuNode;
class EuPrimitiveControl;

/** A group of controls within a node, and the receiver of the runtime's callbacks. Controls are
    added on the message thread; the callbacks arrive on the runtime's own thread.
*/
class EuProcessor : public EuCommon
{
public:
    ~EuProcessor() override;

    int AddControl (EuControl& control);
    int RemoveControl (EuControl& control);

    /** The node the processor is registered with: 0 and the node, or non-zero and null. */
    int GetParent (EuNode** node);

    /** The runtime asks the processor to confirm a value of one of its primitives. */
    virtual int OnConfirmValueCallback (tEVT event, unsigned int, unsigned int controlId, unsigned int index,
                                        unsigned int primitiveId, EuPrimitiveControl* primitive, unsigned short value,
                                        void* userData);

    /** The surface changed a primitive (event kEuPrimitiveChanged): the control's id, the member
        index within the control, the primitive's id, the primitive and a 16-bit value. */
    virtual int OnPrimitiveCallback (tEVT event, unsigned int, unsigned int controlId, unsigned int index,
                                     unsigned int primitiveId, EuPrimitiveControl* primitive, unsigned short value,
                                     void* userData);

    /** A runtime event about one of the processor's controls. */
    virtual int OnControlCallback (tEVT event, unsigned int controlId, EuControl* control, void* userData);

    /** A runtime event about the processor itself. */
    virtual int OnProcessorCallback (tEVT event, void* userData);

    /** The controls added, in order. */
    const std::vector<EuControl*>& getControls() const { return controls; }

    /** The first added control with that id, or null. */
    EuControl* findControl (unsigned int id) const;

    EuNode* getParentNode() const { return parent; }

private:
    friend class EuNode;
    friend class EuControl;
    void setParent (EuNode* node) { parent = node; }
    void forgetControl (EuControl& control);

    std::vector<EuControl*> controls;
    EuNode* parent = nullptr;
};
