// Immediate-mode drawing of collision shapes and of Bullet's debug output.
#include "vek_debug_draw.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <BulletCollision/CollisionShapes/btConvexPolyhedron.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

GLDebugDrawer gDebugDrawer;

namespace {

const float kPi = 3.14159265358979f;

void Vertex(const btVector3& v) { glVertex3d(v.x(), v.y(), v.z()); }

// Column-major diag(s, s, s, 1).
void ScaleMatrix(btScalar s, btScalar out[16]) {
    // Every entry is cleared first, so the three scale entries and the 1 at index 15 are the only
    // non-zero values; s = 2 gives out[0] = out[5] = out[10] = 2.
    for (int i = 0; i < 16; i++) out[i] = 0;
    out[0] = out[5] = out[10] = s;
    out[15] = 1;
}

// A static plane lies inside Bullet's concave type range but is not a triangle mesh, so it is
// excluded here and drawn as two crossing lines instead of being walked triangle by triangle.
bool IsConcaveMesh(int type) {
    return type > CONCAVE_SHAPES_START_HERE && type < CONCAVE_SHAPES_END_HERE && type != STATIC_PLANE_PROXYTYPE;
}

// Draws lats + 1 latitude bands, each a quad strip between lat0 and lat1. With lats = 18 the step
// is pi/18, and i = lats puts lat1 at pi/2, the pole. The longitude loop runs to j = longs, whose
// angle is a full turn past j = 0, so each strip closes its ring. The normal equals the vertex
// position, which suits a sphere centred at the origin.
void DrawSphereBands(btScalar r, int lats, int longs) {
    for (int i = 0; i <= lats; i++) {
        const float lat0 = kPi * ((float)(i - 1) / lats - 0.5f);
        const float lat1 = kPi * ((float)i / lats - 0.5f);
        const float z0 = std::sin(lat0) * r, zr0 = std::cos(lat0) * r;
        const float z1 = std::sin(lat1) * r, zr1 = std::cos(lat1) * r;
        glBegin(GL_QUAD_STRIP);
        for (int j = 0; j <= longs; j++) {
            const float lng = 2 * kPi * (float)(j - 1) / longs;
            const float x = std::cos(lng), y = std::sin(lng);
            glNormal3f(x * zr1, y * zr1, z1);
            glVertex3f(x * zr1, y * zr1, z1);
            glNormal3f(x * zr0, y * zr0, z0);
            glVertex3f(x * zr0, y * zr0, z0);
        }
        glEnd();
    }
}

}  // namespace

// Exported wrapper so other files can emit a btVector3 vertex with the same double-precision
// glVertex3d call.
void vertexFromVector(const btVector3& v) { Vertex(v); }

// Outline of a 10 by 10 square in the plane z, with (x, y) as its lower corner.
void drawSquareOutline(float x, float y, float z) {
    glBegin(GL_LINE_LOOP);
    glVertex3f(x, y, z);
    glVertex3f(x + 10, y, z);
    glVertex3f(x + 10, y + 10, z);
    glVertex3f(x, y + 10, z);
    glEnd();
}

// Called by processAllTriangles with one triangle's three corners. In wireframe mode each edge
// gets its own colour: red for t0-t1, green for t1-t2 and blue for t2-t0, which makes triangle
// orientation visible.
void GlDrawcallback::processTriangle(btVector3* t, int partId, int triangleIndex) {
    if (wireframe) {
        glBegin(GL_LINES);
        glColor3f(1, 0, 0);
        Vertex(t[0]);
        Vertex(t[1]);
        glColor3f(0, 1, 0);
        Vertex(t[2]);
        Vertex(t[1]);
        glColor3f(0, 0, 1);
        Vertex(t[2]);
        Vertex(t[0]);
        glEnd();
    } else {
        // Both windings, so the triangle shows from either side.
        glBegin(GL_TRIANGLES);
        Vertex(t[0]);
        Vertex(t[1]);
        Vertex(t[2]);
        Vertex(t[2]);
        Vertex(t[1]);
        Vertex(t[0]);
        glEnd();
    }
}

// Squared distance minus squared radius, so no square root is taken. With centre at the origin and
// radius 2 (squaredRadius 4), the point (1,0,0) gives -3, inside, and (3,0,0) gives 5, outside.
btScalar ImplicitSphere::Eval(const btVector3& x) { return (x - centre).length2() - squaredRadius; }

GL_ShapeDrawer::GL_ShapeDrawer() = default;

// Each cache was constructed by placement new in aligned memory, so it is destroyed explicitly and
// then freed with btAlignedFree. The texture is deleted only when it was created.
GL_ShapeDrawer::~GL_ShapeDrawer() {
    for (int i = 0; i < m_shapeCaches.size(); i++) {
        m_shapeCaches[i]->~ShapeHullCache();
        btAlignedFree(m_shapeCaches[i]);
    }
    m_shapeCaches.clear();
    m_foreignCaches.clear();
    if (m_textureinitialized) glDeleteTextures(1, &m_texturehandle);
}

ShapeHullCache* GL_ShapeDrawer::getShapeCache(const btConvexShape* shape) {
    void* user = shape->getUserPointer();
    if (user) {
        // Only trust the pointer when it is one of ours for this very shape.
        for (int i = 0; i < m_shapeCaches.size(); i++)
            if (m_shapeCaches[i] == user && m_shapeCaches[i]->shape == shape) return m_shapeCaches[i];
        // A shape whose user pointer belongs to something else is looked up by address in the
        // foreign map.
        auto it = m_foreignCaches.find(shape);
        if (it != m_foreignCaches.end()) return it->second;
    }
    // ShapeHullCache holds btVector3 data, so it is built in place in 16-byte aligned memory; the
    // destructor undoes both steps.
    void* mem = btAlignedAlloc(sizeof(ShapeHullCache), 16);
    ShapeHullCache* sc = new (mem) ShapeHullCache(shape);
    sc->hull.buildHull(shape->getMargin());
    m_shapeCaches.push_back(sc);
    // The user pointer is claimed only when it is empty. Otherwise the other value is kept and the
    // cache is found through the map.
    if (user)
        m_foreignCaches[shape] = sc;
    else
        const_cast<btConvexShape*>(shape)->setUserPointer(sc);

    // Builds one HullEdge per distinct undirected hull edge. The table, indexed by the smaller end
    // times nv plus the larger end, holds the edge's position in edges or -1. For nv = 4, the edge
    // between vertices 2 and 0 uses slot 0*4 + 2 = 2. The table takes nv squared ints.
    const int ni = sc->hull.numIndices();
    const int nv = sc->hull.numVertices();
    const unsigned int* idx = sc->hull.getIndexPointer();
    const btVector3* v = sc->hull.getVertexPointer();
    sc->edges.reserve(ni);
    std::vector<int> table((size_t)nv * nv, -1);  // edge index by its two ends
    // Triangles with an out-of-range index are skipped, and a degenerate triangle keeps a zero
    // normal instead of being normalised.
    for (int i = 0; i + 2 < ni; i += 3) {
        const unsigned int ti[3] = {idx[i], idx[i + 1], idx[i + 2]};
        if (ti[0] >= (unsigned)nv || ti[1] >= (unsigned)nv || ti[2] >= (unsigned)nv) continue;
        btVector3 nrm = (v[ti[1]] - v[ti[0]]).cross(v[ti[2]] - v[ti[0]]);
        if (nrm.length2() > 0) nrm.normalize();
        const unsigned int sides[3][2] = {{ti[2], ti[0]}, {ti[0], ti[1]}, {ti[1], ti[2]}};
        for (const auto& s : sides) {
            const unsigned int a = s[0], b = s[1];
            int& ref = table[std::min(a, b) * (size_t)nv + std::max(a, b)];
            // The first triangle to reach an edge sets normals[1] to the negated normal, so an
            // edge that only one triangle uses faces opposite ways on its two sides. A later
            // triangle sharing the edge overwrites normals[1] with its own normal.
            if (ref < 0) {
                HullEdge e;
                e.normals[0] = nrm;
                e.normals[1] = -nrm;
                e.vertices[0] = (int)a;
                e.vertices[1] = (int)b;
                ref = sc->edges.size();
                sc->edges.push_back(e);
            } else {
                sc->edges[ref].normals[1] = nrm;
            }
        }
    }
    return sc;
}

// Every return path sets the polygon mode back to GL_FILL, because drawing starts in GL_LINE mode.
void GL_ShapeDrawer::drawShape(const btScalar* m, const btCollisionShape* shape, const btVector3& color, int debugMode,
                               const btVector3& worldBoundsMin, const btVector3& worldBoundsMax) {
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    const int type = shape->getShapeType();
    const btVector3 org(m[12], m[13], m[14]);

    // Only one rectangle is drawn. Its corners are the origin plus or minus the matrix's first two
    // axes scaled by half the shape's identity-transform AABB.
    if (type == CUSTOM_CONVEX_SHAPE_TYPE) {
        // Drawn as a box of the shape's own bounds: a custom shape is not
        // necessarily a box, so its box fields are not read.
        btVector3 lo, hi;
        shape->getAabb(btTransform::getIdentity(), lo, hi);
        const btVector3 half = (hi - lo) * 0.5f;
        const btVector3 dx = btVector3(m[0], m[1], m[2]) * half.x();
        const btVector3 dy = btVector3(m[4], m[5], m[6]) * half.y();
        glColor4f(1, 1, 1, 1);
        glLineWidth(2);
        glBegin(GL_LINE_LOOP);
        Vertex(org - dx - dy);
        Vertex(org - dx + dy);
        Vertex(org + dx + dy);
        Vertex(org + dx - dy);
        glEnd();
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        return;
    }

    // Fast path in world space, computed directly from m without touching the GL matrix stack. The
    // loop's eight segments and the four separate lines together give all twelve box edges.
    if (type == BOX_SHAPE_PROXYTYPE && (debugMode & btIDebugDraw::DBG_FastWireframe)) {
        const btVector3 h = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
        const btVector3 dx = btVector3(m[0], m[1], m[2]) * h.x();
        const btVector3 dy = btVector3(m[4], m[5], m[6]) * h.y();
        const btVector3 dz = btVector3(m[8], m[9], m[10]) * h.z();
        auto c = [&](int sx, int sy, int sz) {
            return org + dx * (btScalar)sx + dy * (btScalar)sy + dz * (btScalar)sz;
        };
        glBegin(GL_LINE_LOOP);
        Vertex(c(-1, -1, -1));
        Vertex(c(1, -1, -1));
        Vertex(c(1, 1, -1));
        Vertex(c(-1, 1, -1));
        Vertex(c(-1, 1, 1));
        Vertex(c(1, 1, 1));
        Vertex(c(1, -1, 1));
        Vertex(c(-1, -1, 1));
        glEnd();
        glBegin(GL_LINES);
        Vertex(c(1, -1, -1));
        Vertex(c(1, -1, 1));
        Vertex(c(1, 1, -1));
        Vertex(c(1, 1, 1));
        Vertex(c(-1, -1, -1));
        Vertex(c(-1, 1, -1));
        Vertex(c(-1, -1, 1));
        Vertex(c(-1, 1, 1));
        glEnd();
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        return;
    }

    // All later branches draw in the shape's local frame, so they share one push here and one pop
    // at the end.
    glPushMatrix();
    glMultMatrixf(m);

    // The child is drawn under m and then a diag(s,s,s,1) matrix, so it is scaled about its own
    // origin.
    if (type == UNIFORM_SCALING_SHAPE_PROXYTYPE) {
        const btUniformScalingShape* s = static_cast<const btUniformScalingShape*>(shape);
        btScalar sm[16];
        ScaleMatrix(s->getUniformScalingFactor(), sm);
        drawShape(sm, s->getChildShape(), color, debugMode, worldBoundsMin, worldBoundsMax);
        glPopMatrix();
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        return;
    }

    if (type == COMPOUND_SHAPE_PROXYTYPE) {
        const btCompoundShape* c = static_cast<const btCompoundShape*>(shape);
        // Each child is drawn through a recursive call under its child transform, composed onto m
        // by the push and multiply inside that call.
        for (int i = c->getNumChildShapes() - 1; i >= 0; i--) {
            btScalar cm[16];
            c->getChildTransform(i).getOpenGLMatrix(cm);
            drawShape(cm, c->getChildShape(i), color, debugMode, worldBoundsMin, worldBoundsMax);
        }
    } else {
        glColor4f(color.x(), color.y(), color.z(), 1);
        if (!(debugMode & btIDebugDraw::DBG_DrawWireframe)) {
            // Solid forms are drawn only when DBG_DrawWireframe is off. Concave meshes are handled
            // after this block in both modes.
            if (type == SPHERE_SHAPE_PROXYTYPE) {
                // A Bullet sphere shape keeps its radius as its margin.
                DrawSphereBands(shape->getMargin(), 18, 18);
            } else if (type == BOX_SHAPE_PROXYTYPE) {
                const btVector3 h = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
                // Corner k has x negated when bit 0 is set, y when bit 1 is set and z when bit 2
                // is set, so v[0] is (+,+,+) and v[7] is (-,-,-). The twelve triangles cover the
                // six faces two at a time.
                const btVector3 v[8] = {btVector3(h.x(), h.y(), h.z()),   btVector3(-h.x(), h.y(), h.z()),
                                        btVector3(h.x(), -h.y(), h.z()),  btVector3(-h.x(), -h.y(), h.z()),
                                        btVector3(h.x(), h.y(), -h.z()),  btVector3(-h.x(), h.y(), -h.z()),
                                        btVector3(h.x(), -h.y(), -h.z()), btVector3(-h.x(), -h.y(), -h.z())};
                static const int tri[12][3] = {{0, 1, 2}, {3, 2, 1}, {4, 0, 6}, {6, 0, 2}, {5, 1, 4}, {4, 1, 0},
                                               {7, 3, 1}, {7, 1, 5}, {5, 4, 7}, {7, 4, 6}, {7, 2, 3}, {7, 6, 2}};
                glBegin(GL_TRIANGLES);
                for (const auto& t : tri)
                    for (int k = 0; k < 3; k++) Vertex(v[t[k]]);
                glEnd();
            } else if (type == MULTI_SPHERE_SHAPE_PROXYTYPE) {
                const btMultiSphereShape* ms = static_cast<const btMultiSphereShape*>(shape);
                for (int i = ms->getSphereCount() - 1; i >= 0; i--) {
                    // Each sub-sphere is drawn as a temporary btSphereShape through the normal
                    // sphere path, translated to its position.
                    btSphereShape sphere(ms->getSphereRadius(i));
                    btTransform t;
                    t.setIdentity();
                    t.setOrigin(ms->getSpherePosition(i));
                    btScalar sm[16];
                    t.getOpenGLMatrix(sm);
                    drawShape(sm, &sphere, color, debugMode, worldBoundsMin, worldBoundsMax);
                }
            } else if (type == STATIC_PLANE_PROXYTYPE) {
                const btStaticPlaneShape* p = static_cast<const btStaticPlaneShape*>(shape);
                const btVector3& n = p->getPlaneNormal();
                // The plane passes through normal times constant. Two 200-unit lines along the
                // plane's tangent axes mark it.
                const btVector3 o = n * p->getPlaneConstant();
                btVector3 u, v;
                btPlaneSpace1(n, u, v);
                glBegin(GL_LINES);
                Vertex(o + u * 100);
                Vertex(o - u * 100);
                Vertex(o + v * 100);
                Vertex(o - v * 100);
                glEnd();
            } else if (type < CONCAVE_SHAPES_START_HERE && type != IMPLICIT_CONVEX_SHAPES_START_HERE) {
                const btConvexShape* cs = static_cast<const btConvexShape*>(shape);
                const btConvexPolyhedron* poly =
                    shape->isPolyhedral() ? static_cast<const btPolyhedralConvexShape*>(shape)->getConvexPolyhedron()
                                          : nullptr;
                // The polyhedron exists only when the shape's polyhedral features were
                // initialised; otherwise the hull cache is used. Each face is fanned from its
                // first index: a quad 0,1,2,3 becomes (0,1,2) and (0,2,3).
                if (poly) {
                    glBegin(GL_TRIANGLES);
                    for (int f = 0; f < poly->m_faces.size(); f++) {
                        const btFace& face = poly->m_faces[f];
                        for (int k = 0; k + 2 < face.m_indices.size(); k++) {
                            Vertex(poly->m_vertices[face.m_indices[0]]);
                            Vertex(poly->m_vertices[face.m_indices[k + 1]]);
                            Vertex(poly->m_vertices[face.m_indices[k + 2]]);
                        }
                    }
                    glEnd();
                } else {
                    ShapeHullCache* sc = getShapeCache(cs);
                    const btShapeHull& hull = sc->hull;
                    if (hull.numTriangles() > 0) {
                        const unsigned int* idx = hull.getIndexPointer();
                        const btVector3* hv = hull.getVertexPointer();
                        glBegin(GL_TRIANGLES);
                        // The hull index list holds three indices per triangle.
                        for (int i = 0; i < hull.numTriangles() * 3; i++) Vertex(hv[idx[i]]);
                        glEnd();
                    }
                }
            }
        }
    }

    // Mesh shapes are walked only inside the world bounds, with the callback's wireframe flag
    // following the debug mode.
    if (IsConcaveMesh(type)) {
        GlDrawcallback cb;
        cb.wireframe = (debugMode & btIDebugDraw::DBG_DrawWireframe) != 0;
        static_cast<const btConcaveShape*>(shape)->processAllTriangles(&cb, worldBoundsMin, worldBoundsMax);
    }
    glColor4f(1, 1, 1, 1);
    glPopMatrix();
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

// Draws only the silhouette quads, each extruded by e, which is given in the shape's local frame.
void GL_ShapeDrawer::drawShapeShadow(const btScalar* m, const btVector3& e, const btCollisionShape* shape,
                                     const btVector3& worldBoundsMin, const btVector3& worldBoundsMax) {
    glPushMatrix();
    glMultMatrixf(m);
    const int type = shape->getShapeType();
    if (type == UNIFORM_SCALING_SHAPE_PROXYTYPE) {
        const btUniformScalingShape* s = static_cast<const btUniformScalingShape*>(shape);
        btScalar sm[16];
        ScaleMatrix(s->getUniformScalingFactor(), sm);
        drawShapeShadow(sm, e, s->getChildShape(), worldBoundsMin, worldBoundsMax);
        glPopMatrix();
        return;
    }
    if (type == COMPOUND_SHAPE_PROXYTYPE) {
        const btCompoundShape* c = static_cast<const btCompoundShape*>(shape);
        for (int i = c->getNumChildShapes() - 1; i >= 0; i--) {
            const btTransform& ct = c->getChildTransform(i);
            btScalar cm[16];
            ct.getOpenGLMatrix(cm);
            // A vector times a basis in Bullet multiplies by the transposed matrix, which turns
            // the extrusion into the child's local frame before recursing.
            drawShapeShadow(cm, e * ct.getBasis(), c->getChildShape(i), worldBoundsMin, worldBoundsMax);
        }
    } else if (type < CONCAVE_SHAPES_START_HERE && type != IMPLICIT_CONVEX_SHAPES_START_HERE) {
        // Uses the hull cache even for polyhedral shapes, because the edge list with its two
        // adjacent face normals comes only from the cache.
        ShapeHullCache* sc = getShapeCache(static_cast<const btConvexShape*>(shape));
        const btVector3* hv = sc->hull.getVertexPointer();
        glBegin(GL_QUADS);
        for (int i = 0; i < sc->edges.size(); i++) {
            const HullEdge& edge = sc->edges[i];
            const btScalar d = edge.normals[0].dot(e);
            // An edge is on the silhouette when its two faces point opposite ways relative to e.
            // If d is -0.5 and the other dot is 0.3, q is 1, so a is vertices[1]. Swapping the
            // ends this way keeps the quad's winding consistent whichever face points toward e.
            if (d * edge.normals[1].dot(e) < 0) {
                const int q = d < 0 ? 1 : 0;
                const btVector3& a = hv[edge.vertices[q]];
                const btVector3& b = hv[edge.vertices[1 - q]];
                Vertex(a);
                Vertex(b);
                Vertex(b + e);
                Vertex(a + e);
            }
        }
        glEnd();
    }
    // A mesh is not extruded: its triangles inside the bounds are drawn as they are, with the
    // callback's default filled mode.
    if (IsConcaveMesh(type)) {
        GlDrawcallback cb;
        static_cast<const btConcaveShape*>(shape)->processAllTriangles(&cb, worldBoundsMin, worldBoundsMax);
    }
    glPopMatrix();
}

void GL_ShapeDrawer::drawSolidSphere(btScalar radius, int lats, int longs) {
    // A zero count would divide by zero in the band angles.
    if (lats <= 0 || longs <= 0) return;
    DrawSphereBands(radius, lats, longs);
}

// gluCylinder grows along +z from 0 to 2 * halfHeight, so the -halfHeight shift centres it. For
// upAxis 0 or 1, a -90 degree rotation first turns z onto x or y. Any other upAxis leaves the
// cylinder from z = 0 to 2 * halfHeight.
void GL_ShapeDrawer::drawSolidCylinder(btScalar radius, btScalar halfHeight, int upAxis) {
    glPushMatrix();
    switch (upAxis) {
        case 0:
            glRotatef(-90, 0, 1, 0);
            glTranslatef(0, 0, -halfHeight);
            break;
        case 1:
            glRotatef(-90, 1, 0, 0);
            glTranslatef(0, 0, -halfHeight);
            break;
        case 2:
            glTranslatef(0, 0, -halfHeight);
            break;
        default:
            break;
    }
    GLUquadricObj* q = gluNewQuadric();
    gluQuadricDrawStyle(q, GLU_FILL);
    gluQuadricNormals(q, GLU_SMOOTH);
    gluDisk(q, 0, radius, 15, 10);
    gluCylinder(q, radius, radius, 2 * halfHeight, 15, 10);
    glTranslatef(0, 0, 2 * halfHeight);
    // The top cap is turned half a turn so that it faces away from the base cap.
    glRotatef(-180, 0, 1, 0);
    gluDisk(q, 0, radius, 15, 10);
    glPopMatrix();
    gluDeleteQuadric(q);
}

// Unit axes at the current origin, coloured red for x, green for y and blue for z.
void GL_ShapeDrawer::drawAxes() {
    glBegin(GL_LINES);
    glColor3f(1, 0, 0);
    glVertex3d(0, 0, 0);
    glVertex3d(1, 0, 0);
    glColor3f(0, 1, 0);
    glVertex3d(0, 0, 0);
    glVertex3d(0, 1, 0);
    glColor3f(0, 0, 1);
    glVertex3d(0, 0, 0);
    glVertex3d(0, 0, 1);
    glEnd();
}

void GLDebugDrawer::drawLine(const btVector3& from, const btVector3& to, const btVector3& color) {
    // A single colour is drawn as a two-colour line with both ends equal.
    drawLine(from, to, color, color);
}

void GLDebugDrawer::drawLine(const btVector3& from, const btVector3& to, const btVector3& fromColor,
                             const btVector3& toColor) {
    glBegin(GL_LINES);
    glColor3f(fromColor.x(), fromColor.y(), fromColor.z());
    Vertex(from);
    glColor3f(toColor.x(), toColor.y(), toColor.z());
    Vertex(to);
    glEnd();
}

// A fixed five-by-five band sphere around p, drawn under a pushed translation so the caller's
// matrix is unchanged afterwards.
void GLDebugDrawer::drawSphere(const btVector3& p, btScalar radius, const btVector3& color) {
    glColor4f(color.x(), color.y(), color.z(), 1);
    glPushMatrix();
    glTranslatef(p.x(), p.y(), p.z());
    const int lats = 5, longs = 5;
    for (int i = 0; i <= lats; i++) {
        const float lat0 = kPi * ((float)(i - 1) / lats - 0.5f);
        const float lat1 = kPi * ((float)i / lats - 0.5f);
        const float z0 = std::sin(lat0) * radius, zr0 = std::cos(lat0) * radius;
        const float z1 = std::sin(lat1) * radius, zr1 = std::cos(lat1) * radius;
        glBegin(GL_QUAD_STRIP);
        for (int j = 0; j <= longs; j++) {
            const float lng = 2 * kPi * (float)(j - 1) / longs;
            const float x = std::cos(lng), y = std::sin(lng);
            glNormal3f(x * zr0, y * zr0, z0);
            glVertex3f(x * zr0, y * zr0, z0);
            glNormal3f(x * zr1, y * zr1, z1);
            glVertex3f(x * zr1, y * zr1, z1);
        }
        glEnd();
    }
    glColor4f(1, 1, 1, 1);
    glPopMatrix();
}

void GLDebugDrawer::drawTriangle(const btVector3& a, const btVector3& b, const btVector3& c, const btVector3& color,
                                 btScalar alpha) {
    // The normal follows the a, b, c winding. A degenerate triangle keeps a zero normal instead of
    // being normalised.
    btVector3 n = (b - a).cross(c - a);
    if (n.length2() > 0) n.normalize();
    glBegin(GL_TRIANGLES);
    glColor4f(color.x(), color.y(), color.z(), alpha);
    glNormal3d(n.x(), n.y(), n.z());
    Vertex(a);
    Vertex(b);
    Vertex(c);
    glEnd();
    glColor4f(1, 1, 1, 1);
}

void GLDebugDrawer::drawContactPoint(const btVector3& pointOnB, const btVector3& normalOnB, btScalar distance,
                                     int lifeTime, const btVector3& color) {
    glColor4f(color.x(), color.y(), color.z(), 1);
    glBegin(GL_LINES);
    Vertex(pointOnB);
    // The segment's length equals the normal's length, so it is one unit for a unit normal.
    Vertex(pointOnB + normalOnB);
    glEnd();
    glColor4f(1, 1, 1, 1);
}

// puts adds the newline, and a null message prints an empty line.
void GLDebugDrawer::reportErrorWarning(const char* warningString) { std::puts(warningString ? warningString : ""); }

void GLDebugDrawer::draw3dText(const btVector3& location, const char* textString) {
    glRasterPos3f(location.x(), location.y(), location.z());
}

void GLDebugDrawer::drawBox(const btVector3& boxMin, const btVector3& boxMax, const btVector3& color, btScalar alpha) {
    glColor4f(color.x(), color.y(), color.z(), alpha);
    glPushMatrix();
    // The translation and scale are applied and popped again in the same call.
    const btVector3 centre = (boxMin + boxMax) * 0.5f;
    const btVector3 size = boxMax - boxMin;
    glTranslatef(centre.x(), centre.y(), centre.z());
    glScalef(size.x(), size.y(), size.z());
    glPopMatrix();
    glColor4f(1, 1, 1, 1);
}
