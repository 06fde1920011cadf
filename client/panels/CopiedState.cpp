/*
 * Gives the clipboard its default constructor, which starts it empty.
 */
#include "CopiedState.h"

CopiedState::CopiedState() = default;
