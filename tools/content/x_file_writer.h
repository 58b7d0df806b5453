#pragma once

#include <string>

#include "tools/content/mesh_builder.h"

namespace content {

// Text DirectX model ("xof 0303txt 0032"): one Mesh with MeshNormals,
// MeshTextureCoords and a MeshMaterialList whose Materials are written inline,
// material i being subset i.
std::string write_x_file(const Mesh& mesh, const std::string& mesh_name);

}  // namespace content
