#pragma once

#include <juce_core/juce_core.h>

/** The clipboard of one output's settings, which the EQ editor copies into and the pastes read
    from. The content panel creates an empty one on every device update. */
class CopiedState
{
public:
    /** An empty clipboard. */
    CopiedState();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CopiedState)
};
