/*
 * Checks Bullet collision-shape cache files, saves shapes to them and loads shapes back from them.
 * The checker runs before Bullet's importer sees any bytes. CacheCheck works in a fixed order: the
 * 12-byte header, then the block list ending in a structure catalogue that must match this
 * build's, then every record's numbers and pointers, and finally each shape and tree block with
 * its counts and indices. Loading copies the checked bytes and imports them with CacheImporter,
 * then strikes the first shape off the importer's lists. It either frees the importer at once or
 * wraps it in a CacheImportData, which is deleted after the shape by the caller or through the
 * LoadedShapes registry. Saving serializes a shape and loads it back from memory, and writes the
 * file only when the rebuilt shape matches in kind and bounds.
 */
#include "vek_collision_cache.h"

#include <BulletWorldImporter/btBulletWorldImporter.h>
#include <LinearMath/btSerializer.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "vek_model.h"
#include "vek_physic_object.h"
#include "vek_physics_shapes.h"
#include "vek_utils.h"

// ---- The guard ------------------------------------------------------------------
//
// Bullet's file loader trusts every count, pointer and index in the file. The
// guard walks the file with the structure catalogue of this build (the only
// catalogues it accepts, for 4- and 8-byte pointers) and lets through only
// the shape kinds the cache writer produces, with every reference checked.

namespace {

// Largest cache file read; caches of real models are far smaller.
const size_t kMaxCacheBytes = 256u << 20;
// Triangle indices in Bullet's trees keep 21 bits for the triangle, 10 for the part.
const int kMaxMeshParts = 1 << 10;
// Also used as a mask: kMaxPartTriangles - 1 keeps the low 21 bits of a quantized leaf value in
// Tree.
const int kMaxPartTriangles = 1 << 21;
// Shape and Compound call each other once per nesting level, so this cap bounds that recursion.
const int kMaxShapeDepth = 32;

// Copies four characters in memory order, so the result compares equal to a block code copied
// straight from the file; the argument must hold at least four bytes.
uint32_t Code(const char* c) {
    uint32_t v;
    std::memcpy(&v, c, 4);
    return v;
}

// Reads through memcpy, so the offset into the file need not be aligned.
int32_t ReadI32(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

int16_t ReadI16(const uint8_t* p) {
    int16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

// The structure catalogue (Bullet's "SDNA" block), parsed with bounds checks.
struct Catalogue {
    // One member of a record. type and name index the catalogue tables, and offset and size are
    // worked out by ParseCatalogue.
    struct Field {
        int type;
        int name;
        int offset;
        int size;
    };
    // type indexes types, and size comes from the type-length table; the fields must fit inside
    // it.
    struct Struct {
        int type;
        int size;
        std::vector<Field> fields;
    };
    std::vector<std::string> names;
    std::vector<std::string> types;
    std::vector<int> typeLengths;
    std::vector<Struct> structs;
    // Maps a type name to its index in structs; a later record with the same type name replaces
    // the earlier entry.
    std::unordered_map<std::string, int> structByName;
    // Set by ParseCatalogue from the file header; FieldSize uses it for pointer members.
    int pointerSize = 8;

    // Linear search by the full member name, including any leading '*' or array suffix, so callers
    // spell pointers as "*m_name".
    const Field* FindField(int s, const char* name) const {
        for (const Field& f : structs[s].fields)
            if (names[f.name] == name) return &f;
        return nullptr;
    }
    // Returns -1 for a type with no record entry, such as int or float.
    int StructOf(int type) const {
        auto it = structByName.find(types[type]);
        return it == structByName.end() ? -1 : it->second;
    }
};

// Rounds at up to a multiple of four before matching, so 13 becomes 16. On success at lies just
// past the tag.
bool ReadTag(const uint8_t* d, size_t n, size_t& at, const char* tag) {
    at = (at + 3) & ~size_t(3);
    if (at + 4 > n || std::memcmp(d + at, tag, 4) != 0) return false;
    at += 4;
    return true;
}

// A count may not exceed the catalogue's byte size, which bounds reserve before any entry is read;
// negative counts fail.
bool ReadCount(const uint8_t* d, size_t n, size_t& at, int& out) {
    if (at + 4 > n) return false;
    out = ReadI32(d + at);
    at += 4;
    return out >= 0 && (size_t)out <= n;
}

// Each name ends at the next zero byte. If none remains before n, including when at already equals
// n, reading fails instead of passing the end.
bool ReadNames(const uint8_t* d, size_t n, size_t& at, int count, std::vector<std::string>& out) {
    out.reserve(count);
    for (int i = 0; i < count; i++) {
        const void* end = std::memchr(d + at, 0, n - at);
        if (!end) return false;
        size_t len = (const uint8_t*)end - (d + at);
        out.emplace_back((const char*)d + at, len);
        at += len + 1;
    }
    return true;
}

// Bytes of one field: pointers (also to functions) take the pointer size,
// arrays multiply by every dimension.
int FieldSize(const Catalogue& c, int type, const std::string& name) {
    // A leading '*' marks a pointer and "(*" a function pointer; either takes pointerSize bytes
    // whatever the member's type.
    long long size = (name[0] == '*' || name.find("(*") != std::string::npos) ? c.pointerSize : c.typeLengths[type];
    // Each bracket multiplies the size: with 4-byte floats "m_m[3][4]" gives 4*3*4 = 48. A
    // dimension that is zero, unreadable or above 2^20 returns -1.
    for (size_t p = name.find('['); p != std::string::npos; p = name.find('[', p + 1)) {
        long long dim = std::atoll(name.c_str() + p + 1);
        if (dim <= 0 || dim > 1 << 20) return -1;
        size *= dim;
    }
    // -1 is the failure value ParseCatalogue tests for.
    return size > (1 << 24) ? -1 : (int)size;
}

// The sections must come in the order SDNA, NAME, TYPE, TLEN, STRC. Any missing tag, short read or
// out-of-range index fails the whole catalogue.
bool ParseCatalogue(const uint8_t* d, size_t n, int pointerSize, Catalogue& c) {
    c.pointerSize = pointerSize;
    size_t at = 0;
    int count = 0;
    if (!ReadTag(d, n, at, "SDNA") || !ReadTag(d, n, at, "NAME") || !ReadCount(d, n, at, count) ||
        !ReadNames(d, n, at, count, c.names))
        return false;
    if (!ReadTag(d, n, at, "TYPE") || !ReadCount(d, n, at, count) || !ReadNames(d, n, at, count, c.types))
        return false;
    // TLEN holds one two-byte length per type, so its size is checked once for all types before
    // the loop.
    if (!ReadTag(d, n, at, "TLEN") || at + 2 * c.types.size() > n) return false;
    for (size_t i = 0; i < c.types.size(); i++, at += 2) c.typeLengths.push_back(ReadI16(d + at));
    if (!ReadTag(d, n, at, "STRC") || !ReadCount(d, n, at, count)) return false;
    for (int s = 0; s < count; s++) {
        if (at + 4 > n) return false;
        Catalogue::Struct st;
        // Each record entry is a two-byte type index and a two-byte field count, followed by a
        // two-byte type index and name index per field.
        st.type = ReadI16(d + at);
        int fields = ReadI16(d + at + 2);
        at += 4;
        if (st.type < 0 || (size_t)st.type >= c.types.size() || fields < 0 || at + 4 * (size_t)fields > n)
            return false;
        st.size = c.typeLengths[st.type];
        int offset = 0;
        for (int f = 0; f < fields; f++, at += 4) {
            Catalogue::Field fd;
            fd.type = ReadI16(d + at);
            fd.name = ReadI16(d + at + 2);
            if (fd.type < 0 || (size_t)fd.type >= c.types.size() || fd.name < 0 || (size_t)fd.name >= c.names.size() ||
                c.names[fd.name].empty())
                return false;
            // Offsets are the running sum of earlier field sizes, so fields of sizes 4, 8 and 4
            // land at 0, 4 and 12.
            fd.offset = offset;
            fd.size = FieldSize(c, fd.type, c.names[fd.name]);
            if (fd.size < 0) return false;
            offset += fd.size;
            st.fields.push_back(fd);
        }
        // The summed fields may not outrun the record's declared length, so every offset read
        // later lies inside one record.
        if (offset > st.size) return false;
        c.structByName[c.types[st.type]] = (int)c.structs.size();
        c.structs.push_back(st);
    }
    return true;
}

// Shape kinds the cache writer makes, and the record each is stored as.
const char* ShapeRecordName(int shapeType) {
    // Box and sphere share one record kind. Any shape type not listed returns null, which Shape
    // rejects.
    switch (shapeType) {
        case BOX_SHAPE_PROXYTYPE:
        case SPHERE_SHAPE_PROXYTYPE:
            return "btConvexInternalShapeData";
        case CONVEX_HULL_SHAPE_PROXYTYPE:
            return "btConvexHullShapeData";
        case CAPSULE_SHAPE_PROXYTYPE:
            return "btCapsuleShapeData";
        case CONE_SHAPE_PROXYTYPE:
            return "btConeShapeData";
        case CYLINDER_SHAPE_PROXYTYPE:
            return "btCylinderShapeData";
        case TRIANGLE_MESH_SHAPE_PROXYTYPE:
            return "btTriangleMeshShapeData";
        case COMPOUND_SHAPE_PROXYTYPE:
            return "btCompoundShapeData";
        default:
            return nullptr;
    }
}

// One instance checks one buffer. The block table and catalogue are filled as Run proceeds, so
// later stages depend on earlier ones having run.
class CacheCheck {
public:
    CacheCheck(const uint8_t* data, size_t size) : d_(data), n_(size) {}

    // Header sets the pointer size, Blocks indexes blocks by address and parses the catalogue, and
    // Records checks every record; only then are shapes and trees walked. Every SHAP block is
    // checked as a root even if it is also a compound child. Every QBVH block is checked once
    // without part bounds, and again with them when a mesh refers to it.
    bool Run() {
        if (!Header() || !Blocks() || !Records()) return false;
        for (size_t i = 0; i < blocks_.size(); i++) {
            const Block& b = blocks_[i];
            if (b.code == Code("SHAP") && !Shape(i, 0)) return false;
            if (b.code == Code("QBVH") && !Tree(i, nullptr)) return false;
        }
        return true;
    }
    // Points at a string literal, so it stays valid after the check object is gone;
    // VEK_CheckCollisionCache hands it to the caller.
    const char* why = "unreadable";

private:
    struct Block {
        uint32_t code;
        int32_t length;
        // The block's address when written; record pointers refer to blocks by this value.
        uint64_t oldPointer;
        int32_t record;  // catalogue struct index, -1 raw bytes
        int32_t count;
        size_t data;     // offset of the block's bytes
    };
    // Triangle count of one mesh part, kept so that tree leaves can be checked against the part
    // they name.
    struct MeshPart {
        int triangles;
    };

    bool Fail(const char* reason) {
        why = reason;
        return false;
    }

    // Twelve bytes: a seven-byte mark that only single-precision files pass, then a pointer-size
    // mark ('-' for 8 bytes, '_' for 4), then a byte-order mark where only 'v' passes, then three
    // decimal digits whose value must be at least 276.
    bool Header() {
        // The 12-byte minimum comes before any header byte is read.
        if (n_ < 12 || n_ > kMaxCacheBytes) return Fail("size");
        if (std::memcmp(d_, "BULLETf", 7) != 0) return Fail("not a single-precision Bullet file");
        if (d_[7] == '-')
            pointerSize_ = 8;
        else if (d_[7] == '_')
            pointerSize_ = 4;
        else
            return Fail("pointer size");
        if (d_[8] != 'v') return Fail("byte order");
        for (int i = 9; i < 12; i++)
            if (d_[i] < '0' || d_[i] > '9') return Fail("version");
        if ((d_[9] - '0') * 100 + (d_[10] - '0') * 10 + (d_[11] - '0') < 276) return Fail("version");
        return true;
    }

    // Widens 4-byte pointers to 64 bits, so one byPointer_ table serves both layouts.
    uint64_t Pointer(const uint8_t* p) const {
        if (pointerSize_ == 4) return (uint32_t)ReadI32(p);
        uint64_t v;
        std::memcpy(&v, p, 8);
        return v;
    }

    // A block header is code, length, old pointer, record index and count. With 8-byte pointers it
    // spans 4+4+8+4+4 = 24 bytes; with 4-byte pointers it spans 20.
    bool Blocks() {
        const size_t headerSize = 16 + pointerSize_;
        size_t at = 12;
        size_t catalogueAt = 0;
        bool ended = false;
        while (!ended) {
            if (at + headerSize > n_) return Fail("truncated block");
            Block b;
            std::memcpy(&b.code, d_ + at, 4);
            b.length = ReadI32(d_ + at + 4);
            b.oldPointer = Pointer(d_ + at + 8);
            b.record = ReadI32(d_ + at + 8 + pointerSize_);
            b.count = ReadI32(d_ + at + 12 + pointerSize_);
            b.data = at + headerSize;
            // The length is compared with the bytes left after the header, written as n_ - b.data
            // so that the sum cannot wrap.
            if (b.length < 0 || (size_t)b.length > n_ - b.data) return Fail("block length");
            if (b.code == Code("DNA1")) {
                catalogueAt = at;
                const char* known = pointerSize_ == 8 ? sBulletDNAstr64 : sBulletDNAstr;
                const int knownLength = pointerSize_ == 8 ? sBulletDNAlen64 : sBulletDNAlen;
                // The catalogue must be byte for byte the one compiled into this build's Bullet,
                // so offsets worked out from it match the structs the loader fills.
                if (b.length != knownLength || std::memcmp(d_ + b.data, known, knownLength) != 0)
                    return Fail("structure catalogue of another build");
                if (!ParseCatalogue(d_ + b.data, b.length, pointerSize_, cat_)) return Fail("catalogue");
                // The catalogue must be the last block and end exactly at the file's end; it is
                // also what ends the loop, so a file without one fails as a truncated block.
                if (b.data + b.length != n_) return Fail("bytes after the catalogue");
                ended = true;
            } else {
                if (b.code != Code("SHAP") && b.code != Code("ARAY") && b.code != Code("QBVH"))
                    return Fail("block kind");
                // Zero is refused because record pointers use zero for null, and duplicates
                // because each address must name exactly one block.
                if (b.oldPointer == 0 || byPointer_.count(b.oldPointer)) return Fail("block address");
                byPointer_[b.oldPointer] = blocks_.size();
                blocks_.push_back(b);
            }
            at = b.data + b.length;
        }
        // The loader finds its catalogue by searching the whole file for these
        // words; they may appear only where the catalogue really is.
        for (size_t i = 0; i + 4 <= n_; i++) {
            if (d_[i] == 'D' && d_[i + 1] == 'N' && d_[i + 2] == 'A' && d_[i + 3] == '1' && i != catalogueAt)
                return Fail("stray catalogue mark");
            // The SDNANAME mark is allowed only where the catalogue block's data begins, right
            // after its header.
            if (d_[i] == 'S' && i + 8 <= n_ && std::memcmp(d_ + i, "SDNANAME", 8) == 0 &&
                i != catalogueAt + 16 + pointerSize_)
                return Fail("stray catalogue mark");
        }
        return true;
    }

    // Every structured block: known record, enough bytes for its count,
    // finite numbers, and pointers that name a block of the file.
    bool Records() {
        for (Block& b : blocks_) {
            // Raw blocks hold plain bytes such as names and may only carry the ARAY code; their
            // contents are checked only where a shape uses them.
            if (b.record == -1) {
                if (b.code != Code("ARAY")) return Fail("raw block kind");
                continue;
            }
            if (b.record < 0 || (size_t)b.record >= cat_.structs.size()) return Fail("record kind");
            const int size = cat_.structs[b.record].size;
            // Multiplied in 64 bits so a large count times size cannot wrap. After this check,
            // elements 0 to count-1 lie within the block, which Target and the index readers rely
            // on.
            if (b.count < 1 || size <= 0 || (uint64_t)b.count * (uint64_t)size > (uint64_t)b.length)
                return Fail("record count");
            Layout* layout = LayoutOf(b.record);
            if (!layout) return false;
            for (int e = 0; e < b.count; e++)
                if (!Values(*layout, b.data + (size_t)e * size)) return false;
        }
        return true;
    }

    // Where the numbers and pointers of one record lie, embedded records
    // flattened; worked out once per record kind.
    struct Layout {
        // Byte offsets from a record's start. pointerLists collects "**" members, which Values
        // requires to be null.
        bool ready = false;
        std::vector<uint32_t> floats, doubles, pointers, pointerLists;
    };

    // base is where the current embedded record sits inside the outermost one: a member at offset
    // 8 of a record embedded at 16 is listed at 24. Members of other basic types, such as int or
    // char, are not listed, so Values does not check them.
    bool Flatten(int s, uint32_t base, int depth, Layout& out) {
        if (depth > 8) return Fail("record nesting");
        for (const Catalogue::Field& f : cat_.structs[s].fields) {
            const std::string& name = cat_.names[f.name];
            const std::string& type = cat_.types[f.type];
            const uint32_t at = base + (uint32_t)f.offset;
            if (name[0] == '*') {
                const bool list = name.size() > 1 && name[1] == '*';
                // A pointer array such as "*m_p[4]" gives one entry per element, f.size /
                // pointerSize of them.
                for (int k = 0; k < f.size / pointerSize_; k++)
                    (list ? out.pointerLists : out.pointers).push_back(at + k * pointerSize_);
            } else if (name.find("(*") != std::string::npos) {
                continue;
            } else if (type == "float") {
                for (int k = 0; k < f.size / 4; k++) out.floats.push_back(at + 4 * k);
            } else if (type == "double") {
                for (int k = 0; k < f.size / 8; k++) out.doubles.push_back(at + 8 * k);
            } else {
                // A member whose type has no record entry gets subSize 0 and is skipped. An array
                // of records is flattened once per element.
                const int sub = cat_.StructOf(f.type);
                const int subSize = sub >= 0 ? cat_.structs[sub].size : 0;
                for (int k = 0; subSize > 0 && k < f.size / subSize; k++)
                    if (!Flatten(sub, at + (uint32_t)(k * subSize), depth + 1, out)) return false;
            }
        }
        return true;
    }

    // Cached in layouts_ by record index, so each kind is flattened once however many blocks or
    // elements use it. A failed flatten leaves ready false and returns null after Fail has set the
    // reason.
    Layout* LayoutOf(int s) {
        Layout& l = layouts_[s];
        if (!l.ready) {
            if (!Flatten(s, 0, 0, l)) return nullptr;
            l.ready = true;
        }
        return &l;
    }

    // at is the element's start in the file; this relies on Records having checked that the
    // element lies inside its block.
    bool Values(const Layout& l, size_t at) {
        for (uint32_t o : l.floats) {
            float v;
            std::memcpy(&v, d_ + at + o, 4);
            if (!std::isfinite(v)) return Fail("number");
        }
        for (uint32_t o : l.doubles) {
            double v;
            std::memcpy(&v, d_ + at + o, 8);
            if (!std::isfinite(v)) return Fail("number");
        }
        for (uint32_t o : l.pointerLists)
            if (Pointer(d_ + at + o) != 0) return Fail("pointer list");
        // A non-null pointer must equal some block's old address; what kind of block it must be is
        // checked later, where the pointer is used. Because of this, later byPointer_ lookups of
        // such pointers always find an entry.
        for (uint32_t o : l.pointers) {
            const uint64_t p = Pointer(d_ + at + o);
            if (p != 0 && !byPointer_.count(p)) return Fail("dangling pointer");
        }
        return true;
    }

    // Offset of a named field inside record s, following embedded records
    // (a field path such as "m_collisionShapeData.m_shapeType").
    bool Offset(int s, const char* path, size_t& out) const {
        out = 0;
        std::string rest = path;
        for (;;) {
            const size_t dot = rest.find('.');
            const std::string head = rest.substr(0, dot);
            const Catalogue::Field* f = cat_.FindField(s, head.c_str());
            if (!f) return false;
            out += f->offset;
            if (dot == std::string::npos) return true;
            s = cat_.StructOf(f->type);
            if (s < 0) return false;
            rest = rest.substr(dot + 1);
        }
    }

    // Reads from element 0 only; Ptr and IntAt take an element index.
    bool Int(const Block& b, const char* path, int& out) {
        size_t off;
        if (!Offset(b.record, path, off)) return Fail("record layout");
        out = ReadI32(d_ + b.data + off);
        return true;
    }
    bool Ptr(const Block& b, size_t element, const char* path, uint64_t& out) {
        size_t off;
        if (!Offset(b.record, path, off)) return Fail("record layout");
        out = Pointer(d_ + b.data + element * cat_.structs[b.record].size + off);
        return true;
    }
    bool IntAt(const Block& b, size_t element, const char* path, int& out) {
        size_t off;
        if (!Offset(b.record, path, off)) return Fail("record layout");
        out = ReadI32(d_ + b.data + element * cat_.structs[b.record].size + off);
        return true;
    }
    const std::string& RecordName(const Block& b) const { return cat_.types[cat_.structs[b.record].type]; }

    // The block a pointer names, holding at least count records of the kind.
    const Block* Target(uint64_t pointer, const char* record, long long count) {
        auto it = byPointer_.find(pointer);
        if (it == byPointer_.end()) return nullptr;
        const Block& b = blocks_[it->second];
        if (b.record < 0 || RecordName(b) != record || count > b.count) return nullptr;
        return &b;
    }

    // Convex shapes embed the common shape record one level deeper, so the second path is tried
    // when the first is missing.
    bool ShapeName(const Block& b) {
        uint64_t name;
        if (!Ptr(b, 0, "m_collisionShapeData.*m_name", name)) {
            if (!Ptr(b, 0, "m_convexInternalShapeData.m_collisionShapeData.*m_name", name)) return false;
        }
        if (name == 0) return true;
        // The lookup always succeeds, because Values has already checked this pointer.
        auto it = byPointer_.find(name);
        const Block& t = blocks_[it->second];
        // A name must be a raw block that contains a zero byte, so reading it as a C string ends
        // inside the block.
        if (t.record != -1 || !std::memchr(d_ + t.data, 0, t.length)) return Fail("shape name");
        return true;
    }

    bool Shape(size_t index, int depth) {
        if (depth > kMaxShapeDepth) return Fail("shape nesting");
        const Block& b = blocks_[index];
        if (b.record < 0) return Fail("shape record");
        // path_ holds the blocks on the current chain from the root, so meeting one again is a
        // cycle. The same child shared by two compounds is allowed, because entries are popped on
        // return.
        for (size_t open : path_)
            if (open == index) return Fail("shape cycle");
        size_t off;
        const std::string& record = RecordName(b);
        if (!Offset(b.record, "m_collisionShapeData.m_shapeType", off) &&
            !Offset(b.record, "m_convexInternalShapeData.m_collisionShapeData.m_shapeType", off))
            return Fail("shape record");
        // The type is read from whichever of the two paths exists, and it must match the record
        // kind it is stored as.
        const int type = ReadI32(d_ + b.data + off);
        const char* expected = ShapeRecordName(type);
        if (!expected || record != expected) return Fail("shape kind");
        if (!ShapeName(b)) return false;
        path_.push_back(index);
        bool ok = true;
        if (type == CONVEX_HULL_SHAPE_PROXYTYPE)
            ok = Hull(b);
        else if (type == TRIANGLE_MESH_SHAPE_PROXYTYPE)
            ok = Mesh(b);
        else if (type == COMPOUND_SHAPE_PROXYTYPE)
            ok = Compound(b, depth);
        path_.pop_back();
        return ok;
    }

    bool Hull(const Block& b) {
        int count;
        uint64_t points, doublePoints;
        if (!Int(b, "m_numUnscaledPoints", count) || !Ptr(b, 0, "*m_unscaledPointsFloatPtr", points) ||
            !Ptr(b, 0, "*m_unscaledPointsDoublePtr", doublePoints))
            return false;
        if (count < 0) return Fail("hull point count");
        // Only single-precision points are accepted; the float point block must hold at least
        // count vectors.
        if (doublePoints != 0) return Fail("double-precision points");
        if (count > 0 && !Target(points, "btVector3FloatData", count)) return Fail("hull points");
        return true;
    }

    bool Compound(const Block& b, int depth) {
        int count;
        uint64_t children;
        if (!Int(b, "m_numChildShapes", count) || !Ptr(b, 0, "*m_childShapePtr", children)) return false;
        if (count < 0) return Fail("child count");
        if (count == 0) return true;
        const Block* list = Target(children, "btCompoundShapeChildData", count);
        if (!list) return Fail("child list");
        for (int i = 0; i < count; i++) {
            uint64_t child;
            if (!Ptr(*list, i, "*m_childShape", child)) return false;
            auto it = byPointer_.find(child);
            // Each child must name a SHAP block; it is checked one level deeper.
            if (child == 0 || it == byPointer_.end() || blocks_[it->second].code != Code("SHAP"))
                return Fail("child shape");
            if (!Shape(it->second, depth + 1)) return false;
        }
        return true;
    }

    // Reads perRecord values of width bytes from each record. For 16-bit triplets, value k of
    // record r lies at r*size + 2k; one-byte values are read unsigned. Every value must be a
    // vertex of the part, from 0 to vertices-1.
    bool Indices(const Block* list, int perRecord, int width, int records, int vertices) {
        const int size = cat_.structs[list->record].size;
        for (int r = 0; r < records; r++)
            for (int k = 0; k < perRecord; k++) {
                const uint8_t* p = d_ + list->data + (size_t)r * size + (size_t)k * width;
                const int v = width == 4 ? ReadI32(p) : width == 2 ? ReadI16(p) : *p;
                if (v < 0 || v >= vertices) return Fail("mesh index");
            }
        return true;
    }

    bool Mesh(const Block& b) {
        int parts;
        uint64_t partList, tree, doubleTree, infoMap;
        if (!Int(b, "m_meshInterface.m_numMeshParts", parts) || !Ptr(b, 0, "m_meshInterface.*m_meshPartsPtr", partList) ||
            !Ptr(b, 0, "*m_quantizedFloatBvh", tree) || !Ptr(b, 0, "*m_quantizedDoubleBvh", doubleTree) ||
            !Ptr(b, 0, "*m_triangleInfoMap", infoMap))
            return false;
        // Double-precision trees and triangle info maps are refused outright.
        if (doubleTree != 0 || infoMap != 0) return Fail("mesh extras");
        // The part count is bounded by the 10 part bits a tree leaf holds.
        if (parts < 0 || parts > kMaxMeshParts) return Fail("mesh part count");
        std::vector<MeshPart> meshParts;
        if (parts > 0) {
            const Block* list = Target(partList, "btMeshPartData", parts);
            if (!list) return Fail("mesh parts");
            for (int i = 0; i < parts; i++) {
                int triangles, vertices;
                uint64_t v3f, v3d, i32, i16x3, i8x3, i16;
                if (!IntAt(*list, i, "m_numTriangles", triangles) || !IntAt(*list, i, "m_numVertices", vertices) ||
                    !Ptr(*list, i, "*m_vertices3f", v3f) || !Ptr(*list, i, "*m_vertices3d", v3d) ||
                    !Ptr(*list, i, "*m_indices32", i32) || !Ptr(*list, i, "*m_3indices16", i16x3) ||
                    !Ptr(*list, i, "*m_3indices8", i8x3) || !Ptr(*list, i, "*m_indices16", i16))
                    return false;
                // Counts stay below 2^21 so each triangle fits the leaf's 21 bits, and 3 *
                // triangles fits in int for the casts below.
                if (triangles < 0 || triangles >= kMaxPartTriangles || vertices < 0) return Fail("mesh part size");
                if (v3d != 0) return Fail("double-precision vertices");
                if (vertices > 0 && !Target(v3f, "btVector3FloatData", vertices)) return Fail("mesh vertices");
                if (triangles > 0) {
                    if (!i32 && !i16x3 && !i8x3 && !i16) return Fail("mesh without indices");
                    // Flat index arrays hold three entries per triangle, and triplet arrays one
                    // record per triangle: 10 triangles need 30 btIntIndexData records or 10
                    // btShortIntIndexTripletData records.
                    const long long corners = 3LL * triangles;
                    const Block* l;
                    if (i32) {
                        if (!(l = Target(i32, "btIntIndexData", corners)) || !Indices(l, 1, 4, (int)corners, vertices))
                            return Fail("mesh indices");
                    }
                    if (i16) {
                        if (!(l = Target(i16, "btShortIntIndexData", corners)) ||
                            !Indices(l, 1, 2, (int)corners, vertices))
                            return Fail("mesh indices");
                    }
                    if (i16x3) {
                        if (!(l = Target(i16x3, "btShortIntIndexTripletData", triangles)) ||
                            !Indices(l, 3, 2, triangles, vertices))
                            return Fail("mesh indices");
                    }
                    if (i8x3) {
                        if (!(l = Target(i8x3, "btCharIndexTripletData", triangles)) ||
                            !Indices(l, 3, 1, triangles, vertices))
                            return Fail("mesh indices");
                    }
                }
                // Parts are collected in file order, so a leaf's part number indexes this vector.
                meshParts.push_back({triangles});
            }
        }
        if (tree != 0) {
            // The tree pointer is already known to name a block, and it must be a QBVH block; its
            // leaves are then checked against these parts.
            auto it = byPointer_.find(tree);
            if (blocks_[it->second].code != Code("QBVH")) return Fail("mesh tree");
            if (!Tree(it->second, &meshParts)) return false;
        }
        return true;
    }

    // Without parts, as when Run reaches a tree directly, only the signs are checked. With a
    // mesh's parts, the part must exist and the triangle must be below its count.
    bool Leaf(int part, int triangle, const std::vector<MeshPart>* parts) {
        if (part < 0 || triangle < 0) return Fail("tree leaf");
        if (parts && ((size_t)part >= parts->size() || triangle >= (*parts)[part].triangles)) return Fail("tree leaf");
        return true;
    }

    // A tree is walked front to back, a node's escape index skipping its
    // subtree; leaves name a mesh part and a triangle.
    bool Tree(size_t index, const std::vector<MeshPart>* parts) {
        // The tree must be stored as a float tree record; all its counts and pointers are read
        // before any node is looked at.
        const Block& b = blocks_[index];
        if (b.record < 0 || RecordName(b) != "btQuantizedBvhFloatData") return Fail("tree record");
        int used, quantized, leafNodes, quantizedNodes, mode, subtrees;
        uint64_t nodes, qnodes, subtreeList;
        if (!Int(b, "m_curNodeIndex", used) || !Int(b, "m_useQuantization", quantized) ||
            !Int(b, "m_numContiguousLeafNodes", leafNodes) || !Int(b, "m_numQuantizedContiguousNodes", quantizedNodes) ||
            !Int(b, "m_traversalMode", mode) || !Int(b, "m_numSubtreeHeaders", subtrees) ||
            !Ptr(b, 0, "*m_contiguousNodesPtr", nodes) || !Ptr(b, 0, "*m_quantizedContiguousNodesPtr", qnodes) ||
            !Ptr(b, 0, "*m_subTreeInfoPtr", subtreeList))
            return false;
        // The recursive walk follows child links the check below does not bound.
        if (mode != 0 && mode != 1) return Fail("tree walk mode");
        if (leafNodes < 0 || quantizedNodes < 0 || subtrees < 0 || used < 0) return Fail("tree counts");
        const Block* plain = nullptr;
        const Block* packed = nullptr;
        const Block* heads = nullptr;
        if (leafNodes > 0 && !(plain = Target(nodes, "btOptimizedBvhNodeFloatData", leafNodes))) return Fail("tree nodes");
        if (quantizedNodes > 0 && !(packed = Target(qnodes, "btQuantizedBvhNodeData", quantizedNodes)))
            return Fail("tree nodes");
        if (subtrees > 0 && !(heads = Target(subtreeList, "btBvhSubtreeInfoData", subtrees))) return Fail("tree heads");
        // m_useQuantization chooses which node array m_curNodeIndex counts in, and the used count
        // may not exceed that array's size.
        const int total = quantized ? quantizedNodes : leafNodes;
        if (used > total) return Fail("tree size");
        // Field offsets once, then straight reads over every node.
        auto reader = [&](const Block* list, const char* field, size_t& off, size_t& stride) {
            if (!list) return true;
            stride = cat_.structs[list->record].size;
            if (!Offset(list->record, field, off)) return Fail("record layout");
            return true;
        };
        auto at = [&](const Block* list, size_t off, size_t stride, int i) {
            return ReadI32(d_ + list->data + (size_t)i * stride + off);
        };
        size_t rootOff = 0, sizeOff = 0, headStride = 0, valueOff = 0, packedStride = 0;
        size_t escapeOff = 0, partOff = 0, triangleOff = 0, plainStride = 0;
        if (!reader(heads, "m_rootNodeIndex", rootOff, headStride) ||
            !reader(heads, "m_subtreeSize", sizeOff, headStride) ||
            !reader(packed, "m_escapeIndexOrTriangleIndex", valueOff, packedStride) ||
            !reader(plain, "m_escapeIndex", escapeOff, plainStride) || !reader(plain, "m_subPart", partOff, plainStride) ||
            !reader(plain, "m_triangleIndex", triangleOff, plainStride))
            return false;
        for (int i = 0; i < subtrees; i++) {
            const int root = at(heads, rootOff, headStride, i), size = at(heads, sizeOff, headStride, i);
            // Each header covers quantized nodes from root to root+size-1, which must end within
            // quantizedNodes; the sum is formed in 64 bits.
            if (root < 0 || size < 0 || (long long)root + size > quantizedNodes) return Fail("tree heads");
        }
        for (int i = 0; i < quantizedNodes; i++) {
            // A non-negative value is a leaf, with the part in the bits above 21 and the triangle
            // in the low 21: 0x200005 gives part 1, triangle 5.
            const int v = at(packed, valueOff, packedStride, i);
            if (v >= 0) {
                if (!Leaf(v >> 21, v & (kMaxPartTriangles - 1), parts)) return false;
            } else if (v == INT32_MIN || (long long)i - v > quantizedNodes) {
                return Fail("tree escape");
            }
        }
        for (int i = 0; i < leafNodes; i++) {
            const int escape = at(plain, escapeOff, plainStride, i), part = at(plain, partOff, plainStride, i);
            const int triangle = at(plain, triangleOff, plainStride, i);
            // An escape of -1 marks a leaf. Any other escape must move forward at least one node
            // and land no further than leafNodes.
            if (escape == -1) {
                if (!Leaf(part, triangle, parts)) return false;
            } else if (escape < 1 || (long long)i + escape > leafNodes) {
                return Fail("tree escape");
            }
        }
        return true;
    }

    // The buffer is borrowed and must outlive the check.
    const uint8_t* d_;
    size_t n_;
    int pointerSize_ = 8;
    Catalogue cat_;
    std::vector<Block> blocks_;
    // Old address to index in blocks_; it excludes the catalogue block.
    std::unordered_map<uint64_t, size_t> byPointer_;
    std::vector<size_t> path_;
    std::unordered_map<int, Layout> layouts_;
};

// ---- Importer data kept for a loaded shape ------------------------------------

// The importer with the shape the caller takes over struck off its lists, so
// that deleteAllData releases only what the shape rests on.
class CacheImporter : public btBulletWorldImporter {
public:
    // No world is passed, so imported shapes and data go only onto the importer's own lists.
    CacheImporter() : btBulletWorldImporter(nullptr) {}
    // Nothing left but the shape handed over (a box, a sphere, a hull ...).
    bool Empty() const {
        // If any list still holds something, the shape rests on import data that must outlive it.
        return m_allocatedCollisionShapes.size() == 0 && m_allocatedTriangleIndexArrays.size() == 0 &&
               m_allocatedBvhs.size() == 0 && m_allocatedTriangleInfoMaps.size() == 0 &&
               m_allocatedbtStridingMeshInterfaceDatas.size() == 0 && m_indexArrays.size() == 0 &&
               m_shortIndexArrays.size() == 0 && m_charIndexArrays.size() == 0 && m_floatVertexArrays.size() == 0 &&
               m_doubleVertexArrays.size() == 0 && m_allocatedRigidBodies.size() == 0 &&
               m_allocatedConstraints.size() == 0;
    }
    // Strikes the shape, and a compound's direct children, off the list deleteAllData frees; after
    // that the caller owns them.
    void HandOver(btCollisionShape* shape) {
        m_allocatedCollisionShapes.remove(shape);
        if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
            btCompoundShape* compound = static_cast<btCompoundShape*>(shape);
            for (int i = 0; i < compound->getNumChildShapes(); i++)
                m_allocatedCollisionShapes.remove(compound->getChildShape(i));
        }
    }
};

// Kept where the shape's triangle meshes are kept, and deleted after the
// shape: releases the meshes, trees, names and spare shapes of one import.
class CacheImportData : public btTriangleIndexVertexArray {
public:
    explicit CacheImportData(CacheImporter* importer) : importer_(importer) {}
    // Frees everything the importer still lists, such as mesh interfaces, index and vertex arrays,
    // trees and names, and then the importer itself.
    ~CacheImportData() override {
        importer_->deleteAllData();
        delete importer_;
    }

private:
    CacheImporter* importer_;
};

// Holds shapes loaded without a dataOut, mapped to their import data (or null);
// VEK_FreeLoadedCollisionShape looks them up here.
std::map<btCollisionShape*, btStridingMeshInterface*>& LoadedShapes() {
    static std::map<btCollisionShape*, btStridingMeshInterface*> shapes;
    return shapes;
}

// Deletes a compound's direct children last to first, then the shape itself.
void DeleteShape(btCollisionShape* shape) {
    if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
        btCompoundShape* compound = static_cast<btCompoundShape*>(shape);
        for (int i = compound->getNumChildShapes() - 1; i >= 0; i--) delete compound->getChildShape(i);
    }
    delete shape;
}

// What the importer rebuilds has the kind and bounds of what was written
// (some shapes it cannot rebuild, or rebuilds differently: an elliptic
// cylinder comes back round, a convex triangle mesh not at all).
bool SameShape(const btCollisionShape* a, const btCollisionShape* b) {
    // Kinds must match first, then bounds taken at the identity transform; compounds are also
    // compared child by child.
    if (a->getShapeType() != b->getShapeType()) return false;
    btVector3 amin, amax, bmin, bmax;
    a->getAabb(btTransform::getIdentity(), amin, amax);
    b->getAabb(btTransform::getIdentity(), bmin, bmax);
    for (int i = 0; i < 3; i++) {
        // The tolerance grows with magnitude: with amin -2 and amax 2 it is 1e-4 * (1 + 2 + 2) =
        // 5e-4.
        const btScalar tolerance = btScalar(1e-4) * (1 + btFabs(amin[i]) + btFabs(amax[i]));
        if (btFabs(amin[i] - bmin[i]) > tolerance || btFabs(amax[i] - bmax[i]) > tolerance) return false;
    }
    if (a->isCompound()) {
        const btCompoundShape* ca = static_cast<const btCompoundShape*>(a);
        const btCompoundShape* cb = static_cast<const btCompoundShape*>(b);
        if (ca->getNumChildShapes() != cb->getNumChildShapes()) return false;
        for (int i = 0; i < ca->getNumChildShapes(); i++)
            if (!SameShape(ca->getChildShape(i), cb->getChildShape(i))) return false;
    }
    return true;
}

// Reads the whole file into out. An empty file, a file above kMaxCacheBytes, or a failed seek,
// tell or short read returns false.
bool ReadCacheFile(const char* fileName, std::vector<uint8_t>& out) {
    FILE* f = std::fopen(fileName, "rb");
    if (!f) return false;
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(f) : -1;
    ok = ok && size > 0 && (size_t)size <= kMaxCacheBytes && std::fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        out.resize((size_t)size);
        ok = std::fread(out.data(), 1, out.size(), f) == out.size();
    }
    std::fclose(f);
    return ok;
}

}  // namespace

// Null data fails with a reason of its own. On success *why is set to an empty string, and why may
// be null.
bool VEK_CheckCollisionCache(const uint8_t* data, size_t size, const char** why) {
    if (!data) {
        if (why) *why = "no data";
        return false;
    }
    CacheCheck check(data, size);
    const bool ok = check.Run();
    if (why) *why = ok ? "" : check.why;
    return ok;
}

bool VEK_SaveCollisionCache(btCollisionShape* shape, const char* fileName, int32_t bufferSize) {
    if (!shape || !fileName) return false;
    // A non-positive bufferSize is passed on as 0.
    btDefaultSerializer serializer(bufferSize > 0 ? bufferSize : 0);
    serializer.startSerialization();
    shape->serializeSingleShape(&serializer);
    serializer.finishSerialization();
    const uint8_t* bytes = serializer.getBufferPointer();
    const size_t size = (size_t)serializer.getCurrentBufferSize();
    // A cache that would read back as another shape is not written: the
    // caller then keeps building the shape from its model.
    btStridingMeshInterface* rest = nullptr;
    // Loading with a dataOut keeps the trial shape out of LoadedShapes; the shape and its import
    // data are freed right after the comparison.
    btCollisionShape* back = VEK_LoadCollisionCacheFromMemory(bytes, size, &rest);
    const bool same = back && SameShape(shape, back);
    if (back) DeleteShape(back);
    delete rest;
    if (!same) return false;
    // Through a temporary file, so that a crash never leaves half a cache.
    return VEK_WriteFile(fileName, bytes, size);
}

// *dataOut is null unless the shape needs import data and the caller asked for it.
btCollisionShape* VEK_LoadCollisionCacheFromMemory(const uint8_t* data, size_t size,
                                                   btStridingMeshInterface** dataOut) {
    if (dataOut) *dataOut = nullptr;
    // Bullet's loader sees only bytes that have passed every check.
    if (!VEK_CheckCollisionCache(data, size, nullptr)) return nullptr;
    // The loader searches a few bytes past any position it looks at; the
    // zero tail keeps that inside our copy.
    std::vector<char> bytes(size + 16, 0);
    std::memcpy(bytes.data(), data, size);
    CacheImporter* importer = new CacheImporter();
    btCollisionShape* shape = nullptr;
    // The (int) cast holds, since the check caps input at 256 MiB. Only the first shape is taken,
    // or the shape registered under its name if it has one.
    if (importer->loadFileFromMemory(bytes.data(), (int)size) && importer->getNumCollisionShapes() > 0) {
        shape = importer->getCollisionShapeByIndex(0);
        if (const char* name = importer->getNameForPointer(shape)) {
            if (btCollisionShape* named = importer->getCollisionShapeByName(name)) shape = named;
        }
    }
    if (!shape) {
        importer->deleteAllData();
        delete importer;
        return nullptr;
    }
    // This must come before any deleteAllData, or the shape would be freed with the rest.
    importer->HandOver(shape);
    if (importer->Empty()) {
        importer->deleteAllData();  // the shape's name only
        delete importer;
        // With a dataOut the shape is not registered, so the caller deletes it;
        // VEK_FreeLoadedCollisionShape would return false for it.
        if (!dataOut) LoadedShapes()[shape] = nullptr;
        return shape;
    }
    // Ownership of the wrapped importer passes to the caller through dataOut, or otherwise to the
    // registry under this shape.
    btStridingMeshInterface* rest = new CacheImportData(importer);
    if (dataOut)
        *dataOut = rest;
    else
        LoadedShapes()[shape] = rest;
    return shape;
}

// *dataOut stays null on every failure path, including a null fileName or an unreadable file.
btCollisionShape* VEK_LoadCollisionCacheWithData(const char* fileName, btStridingMeshInterface** dataOut) {
    if (dataOut) *dataOut = nullptr;
    std::vector<uint8_t> bytes;
    if (!fileName || !ReadCacheFile(fileName, bytes)) return nullptr;
    return VEK_LoadCollisionCacheFromMemory(bytes.data(), bytes.size(), dataOut);
}

// With no dataOut, a returned shape is always registered and must be freed with
// VEK_FreeLoadedCollisionShape.
btCollisionShape* VEK_LoadCollisionCache(const char* fileName) {
    return VEK_LoadCollisionCacheWithData(fileName, nullptr);
}

// A null shape counts as freed. A shape not in the registry returns false and is left untouched.
bool VEK_FreeLoadedCollisionShape(btCollisionShape* shape) {
    if (!shape) return true;
    auto it = LoadedShapes().find(shape);
    if (it == LoadedShapes().end()) return false;
    btStridingMeshInterface* rest = it->second;
    LoadedShapes().erase(it);
    // The shape goes first, then the import data its meshes rest on.
    DeleteShape(shape);
    delete rest;
    return true;
}

VEK_PhysicObject* VEK_CreatePhysicObjectFromCache(btDynamicsWorld* world, VEK_Ms3d_model* model, const char* fileName,
                                                  float mass, int32_t shapeTag, VEK_Matrix matrix, int32_t bufferSize) {
    VEK_ChildShapeList held;
    btStridingMeshInterface* importData = nullptr;
    // A cache that is missing or fails its checks gives a null shape, and the model is used
    // instead.
    btCollisionShape* shape = VEK_LoadCollisionCacheWithData(fileName, &importData);
    // Import data joins the child-shape list, so the physic object holds it along with the data
    // the model path adds.
    if (importData) held.push_back(importData);
    if (!shape && model) {
        shape = VEK_CreateCollisionShape(model, shapeTag, btTransform::getIdentity(), held);
        // The save result is ignored: when no cache is written, the next call builds from the
        // model again.
        if (shape) VEK_SaveCollisionCache(shape, fileName, bufferSize);
    }
    VEK_PhysicObject* object = new VEK_PhysicObject(world, shape, mass, matrix);
    for (int i = 0; i < held.size(); i++) object->childShapes.push_back(held[i]);
    if (object->body) {
        VEK_BodyUserRecord* record = (VEK_BodyUserRecord*)object->body->getUserPointer();
        // The body's user record, when present, is pointed at the model the shape came from.
        if (record) record->model = model;
        // As for a body built from a model: the swept sphere follows its size.
        if (mass != 0 && model) object->body->setCcdSweptSphereRadius(0.5f * model->originRadius);
    }
    return object;
}
