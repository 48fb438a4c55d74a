#pragma once
#include "model/Message.h"

// Messages of work the user did not ask for (the periodic re-reading of
// project files) go to the debug log only while this lives: a damaged file
// must not raise a box on every tick.
class ScopedQuietMessages {
public:
    ScopedQuietMessages() : m_previous(TMessage::GetMode()) { TMessage::SetMode(EMsgMode::Test); }
    ~ScopedQuietMessages() { TMessage::SetMode(m_previous); }
    ScopedQuietMessages(const ScopedQuietMessages&) = delete;
    ScopedQuietMessages& operator=(const ScopedQuietMessages&) = delete;

private:
    EMsgMode m_previous;
};
