/*
 * Reduces a Mesh to its vertex, normal, triangle and colour counts plus three flags of its single
 * material, so a test can check a generated mesh with one equality and print it readably when the
 * check fails. of() reads the counts straight from the mesh, and a mesh whose material count is
 * not one gets vertices = -1, so it differs from any expected summary with a non-negative vertex
 * count. operator== compares all seven fields, and operator<< names each flag only when it is set.
 */
#pragma once

#include "scene/mesh/Mesh.h"

#include <ostream>

// What an effect's generated mesh holds, compared whole: its counts and its one material's
// flags.
struct MeshSummary {
    int vertices = 0, normals = 0, triangles = 0, colors = 0;
    bool lit = false, twoSided = true, clearsStage = false;

    static MeshSummary of(Mesh& mesh)
    {
        MeshSummary s;
        s.vertices = mesh.getVertexCount();
        s.normals = mesh.getNormalCount();
        s.triangles = mesh.getTriangleCount();
        s.colors = mesh.getColorCount();
        if (mesh.getMaterialCount() == 1) {
            s.lit = mesh.getMaterial(0).lighting;
            s.twoSided = mesh.getMaterial(0).twoSided;
            s.clearsStage = mesh.getMaterial(0).clearTextureStage;
        } else {
            s.vertices = -1; // one material expected
        }
        return s;
    }
    bool operator==(const MeshSummary& o) const
    {
        return vertices == o.vertices && normals == o.normals && triangles == o.triangles && colors == o.colors &&
               lit == o.lit && twoSided == o.twoSided && clearsStage == o.clearsStage;
    }
};

inline std::ostream& operator<<(std::ostream& out, const MeshSummary& s)
{
    return out << s.vertices << " vertices, " << s.normals << " normals, " << s.triangles << " triangles, "
               << s.colors << " colours" << (s.lit ? ", lit" : "") << (s.twoSided ? ", two-sided" : "")
               << (s.clearsStage ? ", clears stage 0" : "");
}
