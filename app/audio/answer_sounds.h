// The two short sounds of an answer, made in code: a soft rising chime for a right one, a gentle falling
// low tone for a wrong one. Quiet and brief, so that they never hold anything up.
#pragma once

#include "engine/audio/sound.h"

namespace app {

class AnswerSounds {
public:
    // Rendered once, at the rate speech is played at on the desktop, so nothing needs converting there.
    explicit AnswerSounds(int sampleRate = 22050);

    const engine::Sound& right() const { return m_right; }
    const engine::Sound& wrong() const { return m_wrong; }

private:
    engine::Sound m_right;
    engine::Sound m_wrong;
};

} // namespace app
