#pragma once
// The core: brings every module up in a fixed order, owns the main loop and
// its frame timer, hands each frame to the module of the run mode, and holds
// the running level's live-object list.

#include <cstdint>
#include <memory>

#include "kernel/module_interface.h"
#include "kernel/run_mode.h"

class EngineObject;
class FrameTimer;
class LiveObjects;
class ObjectList;
class ServerSetup;
struct Vector3;

class CoreInterface : public ModuleInterface {
public:
    CoreInterface();
    ~CoreInterface() override;
    CoreInterface(const CoreInterface&) = delete;
    CoreInterface& operator=(const CoreInterface&) = delete;

    virtual std::uint32_t init(Kernel* kernel, RunMode mode);
    virtual std::uint32_t shutdown();
    virtual std::uint32_t run();
    virtual std::uint32_t reserved_a() { return RESULT_OK; }
    virtual std::uint32_t reserved_b() { return RESULT_OK; }
    virtual void frame(float dt);

    virtual void add_object(EngineObject* object);
    virtual std::uint32_t set_object_list(ObjectList* list);
    virtual void begin_iteration();
    virtual EngineObject* next_object();
    // Ends an iteration that stops before its end, restoring the enclosing one.
    virtual void end_iteration();
    virtual EngineObject* find_tagged_object(std::uint16_t tag);
    virtual EngineObject* find_object_by_id(std::uint16_t object_id);
    virtual void find_nearest_of_type(EngineObject* from, std::uint32_t type_id, EngineObject** out,
                                      float* distance);
    virtual std::uint16_t find_objects_near_point(EngineObject* asker, const Vector3* point,
                                                  float radius, bool skip_static);
    virtual std::uint16_t find_objects_near_part(EngineObject* asker, float radius,
                                                 std::uint32_t part, bool skip_static);
    virtual void reset_objects(std::uint32_t arg);
    virtual RunMode get_run_mode();

    void set_run_mode(RunMode mode);
    // The run mode's frame; false when it asks the loop to end.
    bool dispatch_frame(float dt);
    void pump_messages();
    void read_running_flag();

    FrameTimer* get_timer() const { return timer.get(); }
    ServerSetup* get_server_setup() const { return server_setup.get(); }
    bool is_running() const { return running; }
    // True once the program was asked to close, also in the middle of a frame: long work (a level
    // load, the physics steps of a frame) stops early, and the loop ends after this frame.
    bool quit_requested();
    ObjectList* get_object_list() const;

private:
    bool running = false;
    bool first_run = true;
    bool quitting = false;
    std::unique_ptr<ServerSetup> server_setup;
    // Owned here so it goes with the core; the GameInterface only reads it
    // through the Repository while the core lives.
    std::unique_ptr<FrameTimer> timer;
    std::unique_ptr<LiveObjects> objects;
};
