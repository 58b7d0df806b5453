#pragma once
// A default renderer drawing into the recording device (see renderer_fixture.h).

#include "render/default_renderer.h"
#include "tests/effects/renderer_fixture.h"

namespace effects_test {

using DefaultRendererFixture = RendererFixture<DefaultRenderer>;

}  // namespace effects_test
