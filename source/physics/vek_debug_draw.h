#pragma once
// The physics layer drawing itself with immediate-mode OpenGL: one collision
// shape under a transform (GL_ShapeDrawer) and Bullet's debug-draw interface
// (GLDebugDrawer). Both assume a current GL context on the calling thread.
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btShapeHull.h>
#include <BulletSoftBody/btSoftBody.h>

#include <unordered_map>

struct HullEdge {
    btVector3 normals[2];  // of the two hull triangles sharing the edge
    int vertices[2];       // hull vertex indices of its ends
};

// A convex shape's hull and edge list, built on its first draw.
struct ShapeHullCache {
    ShapeHullCache(const btConvexShape* shape) : shape(shape), hull(shape) {}
    const btConvexShape* shape;
    btShapeHull hull;
    btAlignedObjectArray<HullEdge> edges;
};

class GlDrawcallback : public btTriangleCallback {
public:
    bool wireframe = false;
    void processTriangle(btVector3* triangle, int partId, int triangleIndex) override;
};

// The implicit function the soft-body cutter uses: negative inside the sphere.
class ImplicitSphere : public btSoftBody::ImplicitFn {
public:
    ImplicitSphere() : centre(0, 0, 0), squaredRadius(0) {}
    ImplicitSphere(const btVector3& c, btScalar radius) : centre(c), squaredRadius(radius * radius) {}
    btScalar Eval(const btVector3& x) override;

    btVector3 centre;
    btScalar squaredRadius;
};

class GL_ShapeDrawer {
public:
    GL_ShapeDrawer();
    virtual ~GL_ShapeDrawer();
    GL_ShapeDrawer(const GL_ShapeDrawer&) = delete;
    GL_ShapeDrawer& operator=(const GL_ShapeDrawer&) = delete;

    // Outlines of the shape under the column-major matrix m; the polygon mode
    // is GL_FILL again afterwards.
    virtual void drawShape(const btScalar* m, const btCollisionShape* shape, const btVector3& color, int debugMode,
                           const btVector3& worldBoundsMin, const btVector3& worldBoundsMax);
    // The sides of the shape's shadow volume for the extrusion e.
    virtual void drawShapeShadow(const btScalar* m, const btVector3& extrusion, const btCollisionShape* shape,
                                 const btVector3& worldBoundsMin, const btVector3& worldBoundsMax);

    // The shape's cache, kept in its user pointer. A shape whose user pointer
    // already holds something else keeps it; its cache is then found by
    // address instead.
    ShapeHullCache* getShapeCache(const btConvexShape* shape);
    int cacheCount() const { return m_shapeCaches.size(); }

    static void drawSolidSphere(btScalar radius, int lats, int longs);
    static void drawSolidCylinder(btScalar radius, btScalar halfHeight, int upAxis);
    static void drawAxes();

    unsigned int m_texturehandle = 0;
    bool m_textureenabled = false;
    bool m_textureinitialized = false;

private:
    btAlignedObjectArray<ShapeHullCache*> m_shapeCaches;
    std::unordered_map<const btCollisionShape*, ShapeHullCache*> m_foreignCaches;
};

void vertexFromVector(const btVector3& v);
void drawSquareOutline(float x, float y, float z);

class GLDebugDrawer : public btIDebugDraw {
public:
    GLDebugDrawer() = default;
    ~GLDebugDrawer() override = default;

    using btIDebugDraw::drawBox;
    using btIDebugDraw::drawSphere;
    using btIDebugDraw::drawTriangle;

    void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override;
    void drawLine(const btVector3& from, const btVector3& to, const btVector3& fromColor,
                  const btVector3& toColor) override;
    void drawSphere(const btVector3& p, btScalar radius, const btVector3& color) override;
    void drawTriangle(const btVector3& a, const btVector3& b, const btVector3& c, const btVector3& color,
                      btScalar alpha) override;
    void drawContactPoint(const btVector3& pointOnB, const btVector3& normalOnB, btScalar distance, int lifeTime,
                          const btVector3& color) override;
    void reportErrorWarning(const char* warningString) override;
    void draw3dText(const btVector3& location, const char* textString) override;
    void setDebugMode(int debugMode) override { m_debugMode = debugMode; }
    int getDebugMode() const override { return m_debugMode; }

    // Sets the colour and moves the matrix to the box; draws nothing.
    void drawBox(const btVector3& boxMin, const btVector3& boxMax, const btVector3& color, btScalar alpha);

private:
    int m_debugMode = 0;
};

// The world's debug drawer, alive for the whole run, and the shape drawer
// that world creation makes (null before it and after shutdown).
extern GLDebugDrawer gDebugDrawer;
extern GL_ShapeDrawer* gShapeDrawer;
