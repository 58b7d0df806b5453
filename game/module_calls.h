#pragma once
// The game's calls into the physics module.

class ContactListener;

// Adds the listener to the physics contact report; nothing without physics.
void add_physic_contact_listener(ContactListener* listener);
