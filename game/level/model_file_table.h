#pragma once
// Level files name only an object's mesh; this table is how the mesh's file
// name finds the object's type, and how a type's default set-up finds its
// mesh in the other direction.

#include <cstddef>

struct ModelFileEntry {
    char type_name[128];
    char model_file[128];
};

constexpr std::size_t MODEL_FILE_TABLE_SIZE = 128;

extern const ModelFileEntry model_file_table[MODEL_FILE_TABLE_SIZE];
