#pragma once

#include "EuCon/EuControl.h"

#include <map>

class EuControlSwitch;

/** A bank of keys: switch controls appended in order, each under the member id the bank gives. */
class EuControlSwitchArray : public EuControl
{
public:
    explicit EuControlSwitchArray (EuProcessor* processor);
    ~EuControlSwitchArray() override;

    /** Appends the key; `memberId` receives its id. */
    int PushBack (EuControlSwitch* control, unsigned int& memberId);

    /** The key under that member id, or null. */
    EuControl* getMember (unsigned int memberId) const;

private:
    void memberGone (EuControl& member) override;

    std::map<unsigned int, EuControl*> members;
    unsigned int nextMemberId = 0;
};
