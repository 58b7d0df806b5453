#include "backend/physics/actor.h"
#include "physic/physic_interface.h"

namespace {

ContactInfo contact_info(physics::Actor* actor) {
    ContactInfo info;
    if (!actor) return info;
    const physics::Vec3 v = actor->linear_velocity();
    const physics::Vec3 w = actor->angular_velocity();
    const physics::Vec3 p = actor->global_position();
    info.material_index = actor->material_index();
    info.linear_velocity = Vector3(v.x, v.y, v.z);
    info.angular_velocity = Vector3(w.x, w.y, w.z);
    info.position = Vector3(p.x, p.y, p.z);
    return info;
}

// Actors of bodies point their user data at the body's last contact height.
void record_height(physics::Actor* actor) {
    if (actor && actor->user_data)
        *static_cast<float*>(actor->user_data) = actor->global_position().y;
}

}  // namespace

void ContactReport::on_contact_notify(physics::Actor* a, physics::Actor* b,
                                      std::uint32_t /*events*/) {
    if (listeners.empty()) return;
    const ContactInfo info_a = contact_info(a);
    const ContactInfo info_b = contact_info(b);
    for (ContactListener* listener : listeners) listener->on_contact(&info_a, &info_b);
}

void ContactReport::on_contact_start(physics::Actor* a, physics::Actor* b) {
    on_contact_notify(a, b, physics::NOTIFY_ON_START_TOUCH);
}

// Heights follow every touching pair, not only new touches and not only while a listener is
// registered: a ball rolling down one long ramp stays in touch all the way, and the fall check
// compares against this height.
void ContactReport::on_touching(physics::Actor* a, physics::Actor* b) {
    record_height(a);
    record_height(b);
}
