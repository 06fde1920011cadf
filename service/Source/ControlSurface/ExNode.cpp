/*
 * Ignores every runtime callback about the node and returns 0.
 */
#include "ExNode.h"

int ExNode::OnCallback (tEVT, void*, void*, void*, int&)
{
    return 0;
}
