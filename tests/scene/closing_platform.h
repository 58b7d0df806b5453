#pragma once
// A platform on which a close arrives part way through a piece of work.

#include "platform/platform_interface.h"

namespace fakes {

// Says a close is waiting once it has been asked `calm` times.
class ClosingPlatform : public PlatformInterface {
public:
    explicit ClosingPlatform(int calm) : calm(calm) {}
    bool quit_pending() override { return asked++ >= calm; }
    int calm;
    int asked = 0;
};

}  // namespace fakes
