#pragma once
// The whole program brought up on the packed archive for benchmarks: every
// module the game registers (scripted input in place of the devices), level 5
// from "kelvane.bod" at 1024 x 768 on a chosen render path, stepped a frame at
// a time at the locked frame time, at the main menu or in play with the ball
// carried along the course.
//
// The course is read from the level: the first spawn point, the other spawn
// points in checkpoint order, then the finish point (stopping short of it, so
// the run stays in play). The ball is placed along that line at a steady
// speed each frame, and the camera follows it as it does in play.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "render/render_device.h"
#include "scene/vector3.h"
#include "tests/fixtures/program_host.h"

namespace bench {

class Level5Session {
public:
    // `path`: the render path asked for in "settings.cfg" (path 2, which the
    // device check never chooses, is put in place after start-up); `maker`:
    // how the render device is made (null: the program's own OpenGL device).
    Level5Session(std::uint32_t path, RenderDevice::DeviceMaker maker);
    ~Level5Session();
    Level5Session(const Level5Session&) = delete;
    Level5Session& operator=(const Level5Session&) = delete;

    // Empty when the program came up with level 5 at the main menu; else why not.
    const std::string& failure() const { return failure_; }

    // One frame at the locked frame time.
    void frame();
    // From the main menu into play, as a player clicks start.
    void start_play();
    // Places the ball `fraction` (0 to 1) of the way along the course.
    void place_ball_on_course(float fraction);
    // The course's length, from the first spawn point to where it stops.
    float course_length() const;

private:
    void read_course();

    std::filesystem::path folder_;
    fixtures::ProgramHost host_;
    std::vector<Vector3> course_;
    std::string failure_;
};

}  // namespace bench
