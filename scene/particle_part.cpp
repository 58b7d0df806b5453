#include "scene/particle_part.h"

#include "scene/object_parts.h"

ParticlePart::~ParticlePart() {
    delete[] values;
    delete[] params;
}

void ParticlePart::attach(ObjectParts* parts) {
    owner = parts;
    // The count is this part's own (rendering makes its parts with none), so
    // the arrays exist only for parts that asked for effects up front.
    if (count == 0 || values != nullptr) return;
    values = new std::uint32_t[count]();
    params = new EffectParams[count];
}
