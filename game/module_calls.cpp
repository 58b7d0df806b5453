/*
 * Forwards the listener to the physics module; with no physics module, the call does nothing.
 */
#include "game/module_calls.h"

#include "kernel/interfaces.h"
#include "physic/physic_interface.h"

void add_physic_contact_listener(ContactListener* listener) {
    if (g_physic != nullptr) g_physic->add_contact_listener(listener);
}
