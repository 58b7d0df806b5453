#pragma once
// The sky box of the shader paths, drawn with the main-lighting effect's
// "skybox" technique around the camera. It leaves Z writes off and stage 0
// clamped for the passes after it.

class Camera;
class SkyBoxHandle;
struct MainLightingEffect;

namespace gpu {
class Device;
}

// Nothing without a camera, a sky box with its cube, or the lighting effect.
void draw_sky_box(gpu::Device& device, MainLightingEffect* lighting, Camera* camera,
                  SkyBoxHandle* sky_box);
