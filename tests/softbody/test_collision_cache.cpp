// Collision cache files: shapes written and read back, the guard in front of
// Bullet's importer, and the release of what the importer builds.
#include <gtest/gtest.h>

#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <LinearMath/btSerializer.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "softbody_fixture.h"
#include "test_util.h"
#include "vek_collision_cache.h"
#include "vek_physics.h"
#include "vek_utils.h"

namespace {

// Counts the triangles a concave shape reports and sums all their corners, which compares two
// meshes without depending on triangle order. For TwoTriangles the sum is (12, 1, 12).
struct CountTriangles : btTriangleCallback {
    int count = 0;
    btVector3 sum{0, 0, 0};
    void processTriangle(btVector3* t, int, int) override {
        count++;
        sum += t[0] + t[1] + t[2];
    }
};

// Two triangles over a 4 by 4 square with one corner raised to y = 1, so the bounds are not flat.
// The mesh uses 32-bit indices and four-component vertices and keeps duplicate vertices, so it
// holds six.
btTriangleMesh* TwoTriangles() {
    btTriangleMesh* mesh = new btTriangleMesh(true, true);
    mesh->addTriangle(btVector3(0, 0, 0), btVector3(4, 0, 0), btVector3(0, 0, 4), false);
    mesh->addTriangle(btVector3(4, 0, 0), btVector3(4, 1, 4), btVector3(0, 0, 4), false);
    return mesh;
}

// A tetrahedron with bounds 0..2, 0..3 and 0..1 before margin. The points are added without
// updating bounds, so the single recalcLocalAabb afterwards is what makes getAabb right.
btConvexHullShape* Tetra() {
    btConvexHullShape* hull = new btConvexHullShape();
    const float p[4][3] = {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}, {0, 0, 1}};
    for (auto& v : p) hull->addPoint(btVector3(v[0], v[1], v[2]), false);
    hull->recalcLocalAabb();
    return hull;
}

// Owns a built shape with its children and meshes, as a physic object would.
struct Built {
    std::unique_ptr<btCollisionShape> shape;
    // The children of a compound live here because btCompoundShape only points at them.
    std::vector<std::unique_ptr<btCollisionShape>> children;
    std::unique_ptr<btTriangleMesh> mesh;
};

// Asserts that b matches a: the same type, bounds within 1e-5 and the same margin. Then, by kind,
// it compares support along six directions, the triangle count and corner sum, or each child
// recursively with its offset. A null b fails at once and returns.
void ExpectSameShape(btCollisionShape* a, btCollisionShape* b) {
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->getShapeType(), b->getShapeType());
    btVector3 amin, amax, bmin, bmax;
    a->getAabb(btTransform::getIdentity(), amin, amax);
    b->getAabb(btTransform::getIdentity(), bmin, bmax);
    for (int i = 0; i < 3; i++) {
        EXPECT_NEAR(amin[i], bmin[i], 1e-5);
        EXPECT_NEAR(amax[i], bmax[i], 1e-5);
    }
    EXPECT_NEAR(a->getMargin(), b->getMargin(), 1e-6);
    if (a->isConvex()) {
        // Support is compared by its projection on each direction, so two hulls that pick
        // different points at the same extent still match.
        const btVector3 dirs[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {1, 1, -1}};
        for (const btVector3& d : dirs) {
            const btVector3 sa = static_cast<btConvexShape*>(a)->localGetSupportingVertex(d);
            const btVector3 sb = static_cast<btConvexShape*>(b)->localGetSupportingVertex(d);
            EXPECT_NEAR(sa.dot(d), sb.dot(d), 1e-4);
        }
    }
    if (a->isConcave()) {
        CountTriangles ca, cb;
        // These bounds hold every test mesh, so all triangles are reported.
        const btVector3 lo(-100, -100, -100), hi(100, 100, 100);
        static_cast<btConcaveShape*>(a)->processAllTriangles(&ca, lo, hi);
        static_cast<btConcaveShape*>(b)->processAllTriangles(&cb, lo, hi);
        EXPECT_EQ(ca.count, cb.count);
        EXPECT_NEAR((ca.sum - cb.sum).length(), 0, 1e-4);
    }
    if (a->isCompound()) {
        auto* ca = static_cast<btCompoundShape*>(a);
        auto* cb = static_cast<btCompoundShape*>(b);
        ASSERT_EQ(ca->getNumChildShapes(), cb->getNumChildShapes());
        for (int i = 0; i < ca->getNumChildShapes(); i++) {
            ExpectSameShape(ca->getChildShape(i), cb->getChildShape(i));
            // Only the child origins are compared, not their rotations.
            EXPECT_NEAR((ca->getChildTransform(i).getOrigin() - cb->getChildTransform(i).getOrigin()).length(), 0,
                        1e-6);
        }
    }
}

// Writes all shapes into one file image with this build's pointer width, which is the layout
// Blocks reads.
std::vector<uint8_t> Serialize(const std::vector<btCollisionShape*>& shapes) {
    btDefaultSerializer serializer;
    serializer.startSerialization();
    for (btCollisionShape* s : shapes) s->serializeSingleShape(&serializer);
    serializer.finishSerialization();
    const uint8_t* p = serializer.getBufferPointer();
    return std::vector<uint8_t>(p, p + serializer.getCurrentBufferSize());
}

// Blocks of a cache written by this (64-bit) build: 24-byte headers.
struct Block {
    std::string code;
    size_t header;
    size_t data;
    int32_t length;
    uint64_t pointer;
    int32_t record;
    int32_t count;
};

std::vector<Block> Blocks(const std::vector<uint8_t>& b) {
    std::vector<Block> out;
    // Blocks start after the 12-byte file header. A first block of length 80 has its header at 12,
    // its data at 36 and the next header at 116. The walk stops when fewer than 24 bytes remain,
    // and the catalogue block is listed like any other.
    size_t at = 12;
    while (at + 24 <= b.size()) {
        Block k;
        k.code.assign((const char*)&b[at], 4);
        std::memcpy(&k.length, &b[at + 4], 4);
        std::memcpy(&k.pointer, &b[at + 8], 8);
        std::memcpy(&k.record, &b[at + 16], 4);
        std::memcpy(&k.count, &b[at + 20], 4);
        k.header = at;
        k.data = at + 24;
        out.push_back(k);
        at = k.data + k.length;
    }
    return out;
}

// The first block whose bytes are exactly `size` per record.
const Block* FindBlock(const std::vector<Block>& blocks, const char* code, size_t recordSize) {
    for (const Block& k : blocks)
        if (k.code == code && k.count > 0 && (size_t)k.length == recordSize * k.count) return &k;
    return nullptr;
}

// The block a pointer field at `at` names.
const Block* Pointee(const std::vector<Block>& blocks, const std::vector<uint8_t>& b, size_t at) {
    uint64_t p;
    // A pointer field holds the address the object had in the writing process, which is what each
    // block header stores as its pointer.
    std::memcpy(&p, &b[at], 8);
    for (const Block& k : blocks)
        if (k.pointer == p) return &k;
    return nullptr;
}

// The first quantized node of the mesh's tree.
size_t FirstTreeNode(const std::vector<Block>& blocks, const std::vector<uint8_t>& b) {
    const Block* tree = FindBlock(blocks, "QBVH", sizeof(btQuantizedBvhFloatData));
    // 0 means not found; no block's data starts at 0, since the first starts at 36.
    if (!tree) return 0;
    const Block* nodes = Pointee(blocks, b, tree->data + offsetof(btQuantizedBvhFloatData, m_quantizedContiguousNodesPtr));
    return nodes ? nodes->data : 0;
}

// Writes in host byte order at a byte offset; the damage cases use it to replace one field.
void PutI32At(std::vector<uint8_t>& b, size_t at, int32_t v) { std::memcpy(&b[at], &v, 4); }

}  // namespace

TEST(CollisionCache, EveryShapeKindRoundTrips) {
    vektest::TempDir dir;
    // The corpus folder is relative to the working directory; each case's cache is copied there as
    // a seed for the fuzz driver.
    ASSERT_TRUE(vektest::MakeDirs("corpus_fuzz_collision_cache"));
    struct Case {
        const char* name;
        std::function<void(Built&)> make;
    };
    const Case cases[] = {
        {"box", [](Built& b) { b.shape.reset(new btBoxShape(btVector3(1, 2, 3))); }},
        {"sphere", [](Built& b) { b.shape.reset(new btSphereShape(3)); }},
        {"capsule", [](Built& b) { b.shape.reset(new btCapsuleShape(3, 2)); }},
        {"cone", [](Built& b) { b.shape.reset(new btConeShape(3, 4)); }},
        {"cylinder", [](Built& b) { b.shape.reset(new btCylinderShape(btVector3(1, 2, 1))); }},
        {"hull", [](Built& b) { b.shape.reset(Tetra()); }},
        {"mesh",
         [](Built& b) {
             b.mesh.reset(TwoTriangles());
             b.shape.reset(new btBvhTriangleMeshShape(b.mesh.get(), true, true));
         }},
        {"compound",
         [](Built& b) {
             auto* c = new btCompoundShape(true);
             b.children.emplace_back(Tetra());
             b.children.emplace_back(new btBoxShape(btVector3(0.5f, 0.5f, 0.5f)));
             btTransform t;
             t.setIdentity();
             c->addChildShape(t, b.children[0].get());
             // The second child is offset to (5, 0, -2), so the round trip must keep child
             // transforms.
             t.setOrigin(btVector3(5, 0, -2));
             c->addChildShape(t, b.children[1].get());
             b.shape.reset(c);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Built built;
        c.make(built);
        const std::string file = dir.file(std::string(c.name) + ".bullet");
        ASSERT_TRUE(VEK_SaveCollisionCache(built.shape.get(), file.c_str(), 0));
        vektest::WriteBytes(std::string("corpus_fuzz_collision_cache/") + c.name + ".bullet", vektest::ReadBytes(file));
        // The shape is read back from the file rather than from memory, so the saved bytes
        // themselves are checked.
        btCollisionShape* loaded = VEK_LoadCollisionCache(file.c_str());
        ExpectSameShape(built.shape.get(), loaded);
        EXPECT_TRUE(VEK_FreeLoadedCollisionShape(loaded));
    }
}

TEST(CollisionCache, MissingShapeOrFileGivesNothing) {
    vektest::TempDir dir;
    const std::string file = dir.file("none.bullet");
    EXPECT_FALSE(VEK_SaveCollisionCache(nullptr, file.c_str(), 0));
    EXPECT_FALSE(VEK_PathExists(file.c_str()));
    EXPECT_EQ(VEK_LoadCollisionCache(file.c_str()), nullptr);
    btSphereShape s(1);
    EXPECT_FALSE(VEK_SaveCollisionCache(&s, dir.file("no/such/folder/x.bullet").c_str(), 0));
    // The importer would rebuild an elliptic cylinder round: no cache is written.
    btCylinderShape elliptic(btVector3(1, 2, 3));
    EXPECT_FALSE(VEK_SaveCollisionCache(&elliptic, file.c_str(), 0));
    EXPECT_FALSE(VEK_PathExists(file.c_str()));
    // Only shapes the loader returned are freed through it.
    EXPECT_FALSE(VEK_FreeLoadedCollisionShape(&s));
    EXPECT_TRUE(VEK_FreeLoadedCollisionShape(nullptr));
}

TEST(CollisionCache, FileWithTwoShapesYieldsTheFirst) {
    vektest::TempDir dir;
    btSphereShape sphere(2);
    btBoxShape box(btVector3(1, 1, 1));
    // Both shapes go into one file image; the loader must return the one serialized first.
    const std::vector<uint8_t> bytes = Serialize({&sphere, &box});
    const std::string file = dir.file("two.bullet");
    ASSERT_TRUE(vektest::WriteBytes(file, bytes));
    btCollisionShape* loaded = VEK_LoadCollisionCache(file.c_str());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getShapeType(), SPHERE_SHAPE_PROXYTYPE);
    EXPECT_TRUE(VEK_FreeLoadedCollisionShape(loaded));
}

TEST(CollisionCache, LoadedMeshAndItsDataAreHandedOver) {
    // The mesh, its tree and the spare shapes of the import live in the data
    // object; deleting shape and data releases everything (the leak checker
    // of the test run holds this).
    auto mesh = std::unique_ptr<btTriangleMesh>(TwoTriangles());
    btBvhTriangleMeshShape shape(mesh.get(), true, true);
    // The mesh is serialized in memory and loaded from memory, with no file in between.
    const std::vector<uint8_t> bytes = Serialize({&shape});
    btStridingMeshInterface* data = nullptr;
    btCollisionShape* loaded = VEK_LoadCollisionCacheFromMemory(bytes.data(), bytes.size(), &data);
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(data, nullptr);
    ExpectSameShape(&shape, loaded);
    // The data object is not the shape's mesh: the mesh belongs to the import.
    EXPECT_NE(static_cast<btBvhTriangleMeshShape*>(loaded)->getMeshInterface(), data);
    EXPECT_FALSE(VEK_FreeLoadedCollisionShape(loaded));  // not registered: the caller holds data
    delete loaded;
    delete data;
}

TEST(CollisionCache, DamagedFilesAreRefused) {
    auto mesh = std::unique_ptr<btTriangleMesh>(TwoTriangles());
    btBvhTriangleMeshShape meshShape(mesh.get(), true, true);
    std::unique_ptr<btConvexHullShape> hull(Tetra());
    btBoxShape box(btVector3(1, 1, 1));
    btCompoundShape compound(true);
    compound.addChildShape(btTransform::getIdentity(), &box);
    const std::vector<uint8_t> meshBytes = Serialize({&meshShape});
    const std::vector<uint8_t> hullBytes = Serialize({hull.get()});
    const std::vector<uint8_t> compoundBytes = Serialize({&compound});
    // Block positions are taken from the undamaged images. Damage that only overwrites bytes
    // leaves them valid for the copy it is applied to.
    const std::vector<Block> meshBlocks = Blocks(meshBytes);
    const std::vector<Block> hullBlocks = Blocks(hullBytes);
    const std::vector<Block> compoundBlocks = Blocks(compoundBytes);

    struct Case {
        const char* name;
        const std::vector<uint8_t>* base;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    // The first six cases cut the file or change its header or catalogue. 10 bytes is less than
    // the 12-byte header, and 40 leaves 4 bytes of the first block's data. One byte off the end
    // cuts the catalogue, which is the last block, and the byte 100 from the end lies inside that
    // catalogue.
    const Case cases[] = {
        {"truncated header", &hullBytes, [](std::vector<uint8_t>& b) { b.resize(10); }},
        {"truncated block", &hullBytes, [](std::vector<uint8_t>& b) { b.resize(40); }},
        {"truncated catalogue", &hullBytes, [](std::vector<uint8_t>& b) { b.resize(b.size() - 1); }},
        {"double precision", &hullBytes, [](std::vector<uint8_t>& b) { b[6] = 'd'; }},
        {"big-endian", &hullBytes, [](std::vector<uint8_t>& b) { b[8] = 'V'; }},
        {"foreign catalogue", &hullBytes, [](std::vector<uint8_t>& b) { b[b.size() - 100] ^= 0x55; }},
        {"hull point count past its data", &hullBytes,
         [&](std::vector<uint8_t>& b) {
             const Block* k = FindBlock(hullBlocks, "SHAP", sizeof(btConvexHullShapeData));
             ASSERT_NE(k, nullptr);
             // This claims 1000 points, against the four the point array holds.
             PutI32At(b, k->data + offsetof(btConvexHullShapeData, m_numUnscaledPoints), 1000);
         }},
        {"hull points not finite", &hullBytes,
         [&](std::vector<uint8_t>& b) {
             const Block* k = FindBlock(hullBlocks, "ARAY", sizeof(btVector3FloatData));
             ASSERT_NE(k, nullptr);
             const float inf = INFINITY;
             // Only the first coordinate of the first point becomes infinite.
             std::memcpy(&b[k->data], &inf, 4);
         }},
        {"mesh index past the vertices", &meshBytes,
         [&](std::vector<uint8_t>& b) {
             const Block* k = FindBlock(meshBlocks, "ARAY", sizeof(btIntIndexData));
             ASSERT_NE(k, nullptr);
             // Offset 4 is the second index; 1 << 20 is 1048576, far past the six vertices.
             PutI32At(b, k->data + 4, 1 << 20);
         }},
        {"mesh triangle count past the indices", &meshBytes,
         [&](std::vector<uint8_t>& b) {
             const Block* k = FindBlock(meshBlocks, "ARAY", sizeof(btMeshPartData));
             ASSERT_NE(k, nullptr);
             // 50 triangles would need 150 indices, but the list holds 6.
             PutI32At(b, k->data + offsetof(btMeshPartData, m_numTriangles), 50);
         }},
        {"tree leaf past the triangles", &meshBytes,
         [&](std::vector<uint8_t>& b) {
             const size_t node = FirstTreeNode(meshBlocks, b);
             ASSERT_NE(node, 0u);
             // A non-negative value marks a leaf holding a triangle index, and 77 names a triangle
             // the mesh lacks.
             PutI32At(b, node + offsetof(btQuantizedBvhNodeData, m_escapeIndexOrTriangleIndex), 77);
         }},
        {"tree escape past the end", &meshBytes,
         [&](std::vector<uint8_t>& b) {
             const size_t node = FirstTreeNode(meshBlocks, b);
             ASSERT_NE(node, 0u);
             // In an inner node a negative value is the count of nodes to skip, so -1000 sends the
             // walk past the end of the node array.
             PutI32At(b, node + offsetof(btQuantizedBvhNodeData, m_escapeIndexOrTriangleIndex), -1000);
         }},
        {"tree walked recursively", &meshBytes,
         [&](std::vector<uint8_t>& b) {
             const Block* k = FindBlock(meshBlocks, "QBVH", sizeof(btQuantizedBvhFloatData));
             ASSERT_NE(k, nullptr);
             // The file now asks for the recursive traversal mode, which this case expects the
             // guard to refuse.
             PutI32At(b, k->data + offsetof(btQuantizedBvhFloatData, m_traversalMode), 2);
         }},
        {"compound holding itself", &compoundBytes,
         [&](std::vector<uint8_t>& b) {
             const Block* shape = FindBlock(compoundBlocks, "SHAP", sizeof(btCompoundShapeData));
             const Block* list = FindBlock(compoundBlocks, "ARAY", sizeof(btCompoundShapeChildData));
             ASSERT_NE(shape, nullptr);
             ASSERT_NE(list, nullptr);
             // The first child's shape pointer is overwritten with the compound's own address,
             // read from its block header at offset 8.
             std::memcpy(&b[list->data + offsetof(btCompoundShapeChildData, m_childShape)], &b[shape->header + 8], 8);
         }},
        {"compound child count past its list", &compoundBytes,
         [&](std::vector<uint8_t>& b) {
             const Block* k = FindBlock(compoundBlocks, "SHAP", sizeof(btCompoundShapeData));
             ASSERT_NE(k, nullptr);
             // This claims 3 children, against a list of 1.
             PutI32At(b, k->data + offsetof(btCompoundShapeData, m_numChildShapes), 3);
         }},
        {"dangling pointer", &compoundBytes,
         [&](std::vector<uint8_t>& b) {
             const Block* k = FindBlock(compoundBlocks, "SHAP", sizeof(btCompoundShapeData));
             ASSERT_NE(k, nullptr);
             // Flipping one bit of the child list pointer makes it differ from the list block's
             // address.
             b[k->data + offsetof(btCompoundShapeData, m_childShapePtr)] ^= 0x40;
         }},
        {"stray catalogue mark", &hullBytes,
         [&](std::vector<uint8_t>& b) {
             const Block* k = FindBlock(hullBlocks, "ARAY", sizeof(btVector3FloatData));
             ASSERT_NE(k, nullptr);
             // Puts the catalogue's block code inside point data, ahead of the real catalogue
             // block.
             std::memcpy(&b[k->data], "DNA1", 4);
         }},
    };
    vektest::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case damages its own copy, so the shared images stay intact for later cases and the
        // final check.
        std::vector<uint8_t> bytes = *c.base;
        c.damage(bytes);
        const char* why = nullptr;
        // Both the check, which must give a reason, and a load from a file must refuse the damaged
        // image.
        EXPECT_FALSE(VEK_CheckCollisionCache(bytes.data(), bytes.size(), &why));
        EXPECT_NE(why, nullptr);
        const std::string file = dir.file("bad.bullet");
        ASSERT_TRUE(vektest::WriteBytes(file, bytes));
        EXPECT_EQ(VEK_LoadCollisionCache(file.c_str()), nullptr);
    }
    // The undamaged files pass.
    for (const std::vector<uint8_t>* b : {&meshBytes, &hullBytes, &compoundBytes})
        EXPECT_TRUE(VEK_CheckCollisionCache(b->data(), b->size(), nullptr));
}

// Each tag is constructed twice against the same cache path. The first construction finds no file,
// builds the shape and writes it; the second reads the file. The case fields give how many
// childShapes entries each one holds.
TEST(CollisionCache, PhysicObjectBuildsOnceThenReadsTheCache) {
    softtest::EngineWorld w;
    VEK_Ms3d_model model;
    softtest::BuildCloth(&model, 2, 4);
    vektest::TempDir dir;
    struct Case {
        int32_t tag;
        int builtEntries;   // meshes the first construction builds
        int loadedEntries;  // import data the second keeps
    };
    const Case cases[] = {{6, 1, 1}, {0, 0, 0}, {8, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        const std::string file = dir.file("tag" + std::to_string(c.tag) + ".bullet");
        std::unique_ptr<VEK_PhysicObject> first(VEK_CreatePhysicObjectFromCache(
            VEK_PHYSICS_WORLD, &model, file.c_str(), 0, c.tag, softtest::Translation(10, 0, 0), 0));
        ASSERT_NE(first->body, nullptr);
        EXPECT_EQ(first->childShapes.size(), c.builtEntries);
        ASSERT_TRUE(VEK_PathExists(file.c_str()));
        std::unique_ptr<VEK_PhysicObject> second(VEK_CreatePhysicObjectFromCache(
            VEK_PHYSICS_WORLD, &model, file.c_str(), 0, c.tag, softtest::Translation(-10, 0, 0), 0));
        ASSERT_NE(second->body, nullptr);
        ASSERT_EQ(second->childShapes.size(), c.loadedEntries);
        for (int i = 0; i < second->childShapes.size(); i++)
            EXPECT_EQ(dynamic_cast<btTriangleMesh*>(second->childShapes[i]), nullptr);  // nothing built
        ExpectSameShape(first->shape, second->shape);
        const VEK_BodyUserRecord* record = (const VEK_BodyUserRecord*)second->body->getUserPointer();
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->model, &model);
        EXPECT_EQ(record->kind, VEK_BODY_KIND_PHYSIC_OBJECT);
        // Both stand where they were placed: a ray from above finds each.
        for (float x : {11.f, -9.f}) {
            btVector3 point, normal;
            // The cloth spans 0..4 in x and z. Placed at x +10 and -10, it covers 10..14 and
            // -10..-6, so the rays at x 11 and -9, with z 1, each pass through one of the cloths.
            EXPECT_NE(VEK_CastRayAny(VEK_PHYSICS_WORLD, btVector3(x, 5, 1), btVector3(x, -5, 1), &point, &normal),
                      nullptr);
            EXPECT_NEAR(point.y(), 0, 0.1);  // a hull's margin lifts it a little
        }
    }
}

TEST(CollisionCache, DamagedCacheIsBuiltAndWrittenAgain) {
    softtest::EngineWorld w;
    VEK_Ms3d_model model;
    softtest::BuildCloth(&model, 1, 2);
    // originRadius 4 goes with the swept-sphere radius of 2 checked below.
    model.originRadius = 4;
    vektest::TempDir dir;
    const std::string file = dir.file("hull.bullet");
    // The file holds bytes that are not a valid cache, so loading fails and the object is built
    // from the model.
    ASSERT_TRUE(vektest::WriteBytes(file, std::string("BULLETf-v324 not really")));
    std::unique_ptr<VEK_PhysicObject> object(
        VEK_CreatePhysicObjectFromCache(VEK_PHYSICS_WORLD, &model, file.c_str(), 10, 8, softtest::Translation(0, 3, 0), 0));
    ASSERT_NE(object->body, nullptr);
    EXPECT_EQ(object->childShapes.size(), 1);  // built from the model
    EXPECT_FLOAT_EQ(object->body->getCcdSweptSphereRadius(), 2.0f);
    // The construction has overwritten the damaged file with a cache that passes the guard.
    const std::vector<uint8_t> rewritten = vektest::ReadBytes(file);
    EXPECT_TRUE(VEK_CheckCollisionCache(rewritten.data(), rewritten.size(), nullptr));
}

namespace {

// Just enough of Bullet's structure catalogue to turn a cache written with
// 8-byte pointers into the one a 4-byte build writes.
struct Catalogue {
    // Parses a Bullet SDNA block into names, type names, type lengths and, for each struct, its
    // type and its fields as (type, name) index pairs. pointer is the size used for pointer
    // fields.
    std::vector<std::string> names, types;
    std::vector<int> lengths;
    struct Struct {
        int type;
        std::vector<std::pair<int, int>> fields;  // type, name
    };
    std::vector<Struct> structs;
    int pointer;

    Catalogue(const char* d, int pointerSize) : pointer(pointerSize) {
        size_t at = 8;  // "SDNA" "NAME"
        // Sections are padded to 4 bytes, and each section's four-letter code is skipped as it is
        // reached.
        auto align = [&]() { at = (at + 3) & ~size_t(3); };
        auto count = [&]() {
            int n;
            std::memcpy(&n, d + at, 4);
            at += 4;
            return n;
        };
        auto strings = [&](std::vector<std::string>& out, int n) {
            for (int i = 0; i < n; i++) {
                // The strings are NUL-terminated and packed end to end.
                out.emplace_back(d + at);
                at += out.back().size() + 1;
            }
        };
        strings(names, count());
        align();
        at += 4;  // "TYPE"
        strings(types, count());
        align();
        at += 4;  // "TLEN"
        for (size_t i = 0; i < types.size(); i++, at += 2) {
            int16_t v;
            std::memcpy(&v, d + at, 2);
            lengths.push_back(v);
        }
        align();
        at += 4;  // "STRC"
        const int n = count();
        for (int s = 0; s < n; s++) {
            int16_t head[2];
            // Each struct starts with two 16-bit values, its type index and its field count,
            // followed by four bytes per field.
            std::memcpy(head, d + at, 4);
            at += 4;
            Struct st{head[0], {}};
            for (int f = 0; f < head[1]; f++, at += 4) {
                int16_t fd[2];
                std::memcpy(fd, d + at, 4);
                st.fields.push_back({fd[0], fd[1]});
            }
            structs.push_back(st);
        }
    }
    int StructNamed(const std::string& type) const {
        for (size_t i = 0; i < structs.size(); i++)
            if (types[structs[i].type] == type) return (int)i;
        return -1;
    }
    // This counts both plain pointers such as *next and function pointers such as (*func)().
    bool IsPointer(const std::string& name) const { return name[0] == '*' || name.find("(*") != std::string::npos; }
    int Count(const std::string& name) const {
        int n = 1;
        // Multiplies the array dimensions: m_floats[4] gives 4, m[3][3] gives 9 and a plain name
        // gives 1.
        for (size_t p = name.find('['); p != std::string::npos; p = name.find('[', p + 1)) n *= std::atoi(&name[p + 1]);
        return n;
    }
    // For example, *ptr[2] takes 8 bytes with 4-byte pointers and 16 with 8-byte ones.
    int Size(int type, const std::string& name) const { return (IsPointer(name) ? pointer : lengths[type]) * Count(name); }
};

// Copies one record from catalogue a's struct sa to b's struct sb, field by field, matching by
// name. from sums the source sizes of the fields already passed. Each field's target offset is the
// sum of b's field sizes before its same-named field. Pointers shrink, nested structs recurse and
// other fields are copied at their source size; source fields that b lacks are skipped.
void Convert(const Catalogue& a, int sa, const uint8_t* src, const Catalogue& b, int sb, uint8_t* dst) {
    size_t from = 0;
    for (auto [type, name] : a.structs[sa].fields) {
        const std::string& n = a.names[name];
        size_t to = 0;
        bool found = false;
        for (auto [tb, nb] : b.structs[sb].fields) {
            if (b.names[nb] == n) {
                found = true;
                break;
            }
            to += b.Size(tb, b.names[nb]);
        }
        if (found) {
            if (a.IsPointer(n)) {
                // Each 8-byte pointer keeps its first four bytes.
                for (int k = 0; k < a.Count(n); k++) std::memcpy(dst + to + 4 * k, src + from + 8 * k, 4);
            } else if (a.StructNamed(a.types[type]) >= 0) {
                const int ia = a.StructNamed(a.types[type]), ib = b.StructNamed(a.types[type]);
                // Nested structs recurse once per array element, stepping by each catalogue's own
                // struct length.
                for (int k = 0; k < a.Count(n); k++)
                    Convert(a, ia, src + from + k * a.lengths[type], b, ib, dst + to + k * b.lengths[type]);
            } else {
                std::memcpy(dst + to, src + from, a.Size(type, n));
            }
        }
        from += a.Size(type, n);
    }
}

// Rebuilds an image written with 8-byte pointers in the 4-byte layout. It keeps the same 12-byte
// header with the pointer mark changed and rewrites every block before the catalogue with 20-byte
// headers and converted records. The 4-byte catalogue is then added as the last block.
std::vector<uint8_t> ToFourBytePointers(const std::vector<uint8_t>& in) {
    const Catalogue wide(sBulletDNAstr64, 8), narrow(sBulletDNAstr, 4);
    std::vector<uint8_t> out(in.begin(), in.begin() + 12);
    // A '_' in this position marks a file with 4-byte pointers.
    out[7] = '_';
    for (const Block& k : Blocks(in)) {
        if (k.code == "DNA1") break;
        std::vector<uint8_t> data;
        int32_t record = k.record;
        // Blocks with a negative record index are copied unchanged.
        if (record < 0) {
            data.assign(in.begin() + k.data, in.begin() + k.data + k.length);
        } else {
            // Struct indices differ between the two catalogues, so the target struct is found by
            // type name. Records are read at the wide length and written at the narrow one.
            const int sb = narrow.StructNamed(wide.types[wide.structs[record].type]);
            const int la = wide.lengths[wide.structs[record].type], lb = narrow.lengths[narrow.structs[sb].type];
            // The zero fill leaves at zero any target field that has no source counterpart.
            data.assign((size_t)lb * k.count, 0);
            for (int e = 0; e < k.count; e++) Convert(wide, record, &in[k.data + e * la], narrow, sb, &data[e * lb]);
            record = sb;
        }
        const int32_t length = (int32_t)data.size();
        // Block addresses keep their low 32 bits and pointer fields keep their first four bytes.
        // On a little-endian host these are the same bytes, so each pointer still names its block.
        const uint32_t pointer = (uint32_t)k.pointer;
        vektest::PutBytes(out, k.code.data(), 4);
        vektest::PutI32(out, length);
        vektest::PutU32(out, pointer);
        vektest::PutI32(out, record);
        vektest::PutI32(out, k.count);
        out.insert(out.end(), data.begin(), data.end());
    }
    vektest::PutBytes(out, "DNA1", 4);
    vektest::PutI32(out, sBulletDNAlen);
    vektest::PutU32(out, 0x7ffffff0u);
    vektest::PutI32(out, 0);
    vektest::PutI32(out, 1);
    vektest::PutBytes(out, sBulletDNAstr, sBulletDNAlen);
    return out;
}

}  // namespace

TEST(CollisionCache, CacheWithFourBytePointersIsConvertedByTheImporter) {
    auto mesh = std::unique_ptr<btTriangleMesh>(TwoTriangles());
    btBvhTriangleMeshShape meshShape(mesh.get(), true, true);
    std::unique_ptr<btConvexHullShape> hull(Tetra());
    btBoxShape box(btVector3(1, 2, 3));
    btCompoundShape compound(true);
    btTransform t;
    t.setIdentity();
    t.setOrigin(btVector3(3, 0, 0));
    compound.addChildShape(t, hull.get());
    compound.addChildShape(btTransform::getIdentity(), &box);
    for (btCollisionShape* shape : std::vector<btCollisionShape*>{&meshShape, &compound, hull.get()}) {
        SCOPED_TRACE(shape->getName());
        const std::vector<uint8_t> narrow = ToFourBytePointers(Serialize({shape}));
        // why starts as an empty string so the failure message can stream it even if the check
        // does not set it.
        const char* why = "";
        ASSERT_TRUE(VEK_CheckCollisionCache(narrow.data(), narrow.size(), &why)) << why;
        // A seed of this layout for the fuzz driver as well.
        ASSERT_TRUE(vektest::MakeDirs("corpus_fuzz_collision_cache"));
        vektest::WriteBytes(std::string("corpus_fuzz_collision_cache/narrow_") + shape->getName() + ".bullet", narrow);
        btStridingMeshInterface* data = nullptr;
        btCollisionShape* loaded = VEK_LoadCollisionCacheFromMemory(narrow.data(), narrow.size(), &data);
        ExpectSameShape(shape, loaded);
        // The children of a loaded compound are deleted here, last first, before the compound
        // itself.
        if (loaded && loaded->isCompound()) {
            auto* c = static_cast<btCompoundShape*>(loaded);
            for (int i = c->getNumChildShapes() - 1; i >= 0; i--) delete c->getChildShape(i);
        }
        delete loaded;
        delete data;
        // A damaged count is refused in this layout too.
        std::vector<uint8_t> bad = narrow;
        // In this layout the catalogue block is a 20-byte header plus sBulletDNAlen bytes. The cut
        // removes that block and 4 more bytes from the end of the block before it.
        bad.resize(bad.size() - sBulletDNAlen - 20 - 4);
        EXPECT_FALSE(VEK_CheckCollisionCache(bad.data(), bad.size(), nullptr));
    }
}
