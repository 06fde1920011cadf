#pragma once

#include "core/SynchronousMessageDispatcher.h"

namespace Corvane::VexaSoundId
{
/** The SoundID link's dispatcher: decodes each received payload and calls its handler at once, on
    the thread that delivers it (the message thread), without a queue. */
using SyncMessageDispatcher = corvane::network::SynchronousMessageDispatcher;
} // namespace Corvane::VexaSoundId
