// The OpenGL backend: shaders, built-in mesh buffers, the glyph atlas and
// sprite textures, and the passes of one frame (see render_frame.h).
//
// Index
//   Shaders        one source for OpenGL 3.3 core and OpenGL ES 3.0
//   GlGpu          buffers, textures, passes
//   Passes         meshes, batches, interface

#include "engine/render/gpu.h"

#include "engine/core/log.h"
#include "engine/render/gl.h"
#include "engine/ui/draw_list.h"

#include <array>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <unordered_map>

namespace ff {

namespace {

// ===== Shaders ===============================================================
// Written in the common subset of GLSL 3.30 and GLSL ES 3.00: `in`/`out`,
// explicit attribute locations, one fragment output, texture().

// One instance per drawn object: its model-view-projection matrix, normal
// matrix, colour and unlit flag come from the instance buffer (MeshInstance).
constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in mat4 i_mvp;
layout(location = 6) in mat3 i_normal_matrix;
layout(location = 9) in vec4 i_color;
layout(location = 10) in float i_unlit;
out vec3 v_normal;
flat out vec4 v_color;
flat out float v_unlit;
void main() {
    v_normal = i_normal_matrix * a_normal;
    v_color = i_color;
    v_unlit = i_unlit;
    gl_Position = i_mvp * vec4(a_position, 1.0);
}
)";

// Interpolation and the normal matrix both change a normal's length, so it is normalised per
// pixel. A face turned away from the light gets diffuse 0 and keeps the ambient part. With ambient
// 0.4, light 0.8 and a dot product of 0.5, the material colour is multiplied by 0.8. v_unlit is 0
// or 1, so mix() picks either the lit or the plain colour.
constexpr const char* kMeshFragment = R"(
in vec3 v_normal;
flat in vec4 v_color;
flat in float v_unlit;
uniform vec3 u_to_light;
uniform vec3 u_light_color;
uniform vec3 u_ambient;
out vec4 o_color;
void main() {
    float diffuse = max(dot(normalize(v_normal), u_to_light), 0.0);
    vec3 lit = v_color.rgb * (u_ambient + u_light_color * diffuse);
    o_color = vec4(mix(lit, v_color.rgb, v_unlit), v_color.a);
}
)";

// Serves both world batches and the interface: only u_view_projection differs, a camera matrix for
// the first and a pixel projection for the second.
constexpr const char* kBatchVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 u_view_projection;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = u_view_projection * vec4(a_position, 1.0);
}
)";

// u_shade: 0 flat, 1 round blob, 2 glyph coverage, 3 sprite (BatchShade).
constexpr const char* kBatchFragment = R"(
in vec2 v_uv;
in vec4 v_color;
uniform int u_shade;
uniform sampler2D u_texture;
out vec4 o_color;
void main() {
    vec4 c = v_color;
    if (u_shade == 1) {
        c.a *= 1.0 - smoothstep(0.2, 1.0, length(v_uv));
    } else if (u_shade == 2) {
        c.a *= texture(u_texture, v_uv).r;
    } else if (u_shade == 3) {
        c *= texture(u_texture, v_uv);
    }
    o_color = c;
}
)";

// OpenGL ES fragment shaders have no default float precision: they get
// mediump. Vertex shaders keep their default highp, so positions and depth
// keep full precision on GPUs that honour mediump.
GLuint compile(GLenum kind, const std::string& version, const char* body, std::string& error) {
    // The leading space matters: it matches "#version 300 es" and not "#version 330 core".
    const bool es = version.find(" es") != std::string::npos;
    // GLSL wants the #version line before everything else, so the precision line goes between it
    // and the body. The version string must end in a newline for this to work.
    const std::string src =
        version + (es && kind == GL_FRAGMENT_SHADER ? "precision mediump float;\n" : "") + body;
    const char* text = src.c_str();
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // A longer log is cut to fit; GL ends the text with a zero within the given size.
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Returns 0 on failure, with `error` set either by compile() or by the link step below, and leaves
// no shader or program object behind.
GLuint link(const std::string& version, const char* vs, const char* fs, std::string& error) {
    GLuint v = compile(GL_VERTEX_SHADER, version, vs, error);
    if (!v) return 0;
    GLuint f = compile(GL_FRAGMENT_SHADER, version, fs, error);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Deleting an attached shader only marks it; GL frees it together with the program. So nobody
    // has to keep the two shader names after this point.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = std::string("shader link: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// ===== GlGpu ==================================================================

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei index_count = 0;
};

// What the mesh shader reads per instance (attribute locations 2 to 10).
struct MeshInstance {
    // A matrix attribute takes one location per column: mvp fills 2 to 5 and normal_matrix 6 to 8.
    // A change of layout here must be matched in kMeshVertex, upload_mesh and draw_meshes.
    glm::mat4 mvp;
    glm::mat3 normal_matrix;
    glm::vec4 color;
    float unlit;
};

// One cached texture for a Sprite. Texture 0 means that none has been made yet; version and pixels
// record what was last uploaded, and last_used holds the frame number of the latest request.
struct SpriteTexture {
    GLuint texture = 0;
    uint32_t version = 0;
    const uint8_t* pixels = nullptr;  // tells a new sprite at a reused address apart
    int64_t last_used = 0;
};

// Puts a built-in mesh in GPU buffers, positions and normals in a vertex array.
void upload_mesh(const MeshData& data, GpuMesh& m) {
    // The vertex array is bound first because it records the element buffer binding and the
    // attribute setup that follow. Drawing then needs only this one bind plus the instance
    // pointers.
    glGenVertexArrays(1, &m.vao);
    glBindVertexArray(m.vao);
    glGenBuffers(1, &m.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &m.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    // The instance attributes; draw_meshes points them at each run's instances.
    for (GLuint a = 2; a <= 10; ++a) {
        // Enabling and the divisor are stored in the vertex array, so they are set once per mesh.
        // Divisor 1 moves these attributes on once per instance instead of once per vertex.
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    m.index_count = static_cast<GLsizei>(data.indices.size());
}

// Owns the GL objects and draws a frame in a fixed order: clear, upload the changed glyph rows,
// upload the instances and batches, then issue the draws. start() must succeed before draw(), and
// the context must be current for every call, the destructor included.
class GlGpu final : public Renderer::Gpu {
public:
    ~GlGpu() override;
    bool start(std::string& error);
    void draw(const RenderFrame& frame, GlyphAtlas& atlas) override;
    bool read_pixels(glm::ivec2 size, std::vector<uint8_t>& rgba) override;
    const std::string& version_line() const override { return version_; }

private:
    void upload_atlas(GlyphAtlas& atlas);
    GLuint sprite_texture(const Sprite& s);
    void drop_unused_sprites();
    void upload_frame(const RenderFrame& frame);
    void draw_meshes(const RenderFrame& frame, const std::vector<MeshRun>& runs, uint32_t first_instance);
    void draw_batch(uint32_t first, uint32_t count, BatchShade shade);

    std::string version_;
    GLuint mesh_program_ = 0, batch_program_ = 0;
    struct {
        GLint to_light, light_color, ambient;
    } mesh_u_{};
    struct {
        GLint view_projection, shade, texture;
    } batch_u_{};
    // Indexed by the PrimitiveMesh value, then by the MeshDetail value, so both enums must count
    // up from 0.
    std::array<std::array<GpuMesh, kMeshDetails>, EnumNames<PrimitiveMesh>::values.size()> meshes_{};
    GLuint instance_vbo_ = 0;
    // Never shrinks: it keeps the largest count seen so far, and batch_capacity_ below works the
    // same way.
    size_t instance_capacity_ = 0;         // instances the buffer holds
    std::vector<MeshInstance> instances_;  // this frame's: opaque, then see-through
    GLuint batch_vao_ = 0, batch_vbo_ = 0;
    size_t batch_capacity_ = 0;  // vertices the buffer holds
    // Where each batched list starts in the batch buffer this frame.
    uint32_t blobs_at_ = 0, particles_at_ = 0, world_text_at_ = 0, screen_at_ = 0;
    GLuint atlas_texture_ = 0;
    uint32_t atlas_version_ = 0;
    // The keys serve only as addresses and are not read through, so an entry may outlive its
    // Sprite until drop_unused_sprites() removes it.
    std::unordered_map<const Sprite*, SpriteTexture> sprites_;
    int64_t frame_number_ = 0;
    std::vector<uint8_t> row_;  // scratch for flipping read-back rows
};

bool GlGpu::start(std::string& error) {
    // glGetString gives null when no context is current, which makes it a cheap first test.
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (!version) {
        error = "no current OpenGL context";
        return false;
    }
    // An ES context has "OpenGL ES" in its version string, so the choice follows the context that
    // is running and not the build flags.
    const bool es = std::strstr(version, "OpenGL ES") != nullptr;
    version_ = es ? "#version 300 es\n" : "#version 330 core\n";

    // Needs version_ to be set already. If a later step fails, create() destroys the object and
    // the destructor frees what was made; names still at 0 are ignored by the glDelete calls.
    mesh_program_ = link(version_, kMeshVertex, kMeshFragment, error);
    if (!mesh_program_) return false;
    batch_program_ = link(version_, kBatchVertex, kBatchFragment, error);
    if (!batch_program_) return false;
    // Locations stay fixed once a program is linked, so they are looked up once. The order in the
    // braces must match the order of the struct members, as all of them are plain GLint.
    mesh_u_ = {glGetUniformLocation(mesh_program_, "u_to_light"),
               glGetUniformLocation(mesh_program_, "u_light_color"),
               glGetUniformLocation(mesh_program_, "u_ambient")};
    batch_u_ = {glGetUniformLocation(batch_program_, "u_view_projection"),
                glGetUniformLocation(batch_program_, "u_shade"),
                glGetUniformLocation(batch_program_, "u_texture")};

    glGenBuffers(1, &instance_vbo_);
    // All meshes are uploaded now at each detail level, so draw_meshes() can index the table
    // without checking for a missing one.
    for (size_t i = 0; i < meshes_.size(); ++i)
        for (size_t d = 0; d < kMeshDetails; ++d)
            upload_mesh(builtin_mesh(static_cast<PrimitiveMesh>(i), static_cast<MeshDetail>(d)),
                        meshes_[i][d]);

    // The attribute pointers remember the buffer's name. upload_frame() later gives that same
    // buffer new storage, so this setup stays valid and draw_batch() only binds the vertex array.
    glGenVertexArrays(1, &batch_vao_);
    glBindVertexArray(batch_vao_);
    glGenBuffers(1, &batch_vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, batch_vbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(BatchVertex),
                          reinterpret_cast<void*>(offsetof(BatchVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(BatchVertex),
                          reinterpret_cast<void*>(offsetof(BatchVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(BatchVertex),
                          reinterpret_cast<void*>(offsetof(BatchVertex, color)));
    // Unbinding keeps later buffer or attribute calls from changing the batch vertex array by
    // accident.
    glBindVertexArray(0);

    glGenTextures(1, &atlas_texture_);
    glBindTexture(GL_TEXTURE_2D, atlas_texture_);
    // The default minifying filter reads mipmaps. This texture has none and would be incomplete
    // without the linear filter.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Only reserves the storage, one byte per pixel; upload_atlas() fills it in rows. The glyph
    // branch of the batch shader reads this byte from the red channel.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, GlyphAtlas::size, GlyphAtlas::size, 0, GL_RED, GL_UNSIGNED_BYTE,
                 nullptr);

    // GL keeps an error until it is read, so one check at the end covers all the setup calls
    // above.
    if (const GLenum e = glGetError(); e != GL_NO_ERROR) {
        error = "OpenGL error " + std::to_string(e) + " while setting up";
        return false;
    }
    return true;
}

// Takes the GL names back in no particular order. It also runs after a failed start(), when some
// of them are still 0.
GlGpu::~GlGpu() {
    for (auto& details : meshes_)
        for (GpuMesh& m : details) {
            glDeleteBuffers(1, &m.vbo);
            glDeleteBuffers(1, &m.ibo);
            glDeleteVertexArrays(1, &m.vao);
        }
    glDeleteBuffers(1, &instance_vbo_);
    glDeleteBuffers(1, &batch_vbo_);
    glDeleteVertexArrays(1, &batch_vao_);
    glDeleteTextures(1, &atlas_texture_);
    for (auto& [s, t] : sprites_) glDeleteTextures(1, &t.texture);
    glDeleteProgram(mesh_program_);
    glDeleteProgram(batch_program_);
}

// ----- Textures ------------------------------------------------------------

void GlGpu::upload_atlas(GlyphAtlas& atlas) {
    glBindTexture(GL_TEXTURE_2D, atlas_texture_);
    // Rows are packed with no padding. The default alignment of 4 would misread them if the atlas
    // width were not a multiple of 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The dirty rows run from dirty_min_y up to but not including dirty_max_y: 40 and 56 send 16
    // rows, starting 40 full rows into the pixels. A changed version means the whole atlas has to
    // be sent.
    int from = atlas.dirty_min_y, to = atlas.dirty_max_y;
    if (atlas.version != atlas_version_) from = 0, to = GlyphAtlas::size;
    if (to > from)
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, from, GlyphAtlas::size, to - from, GL_RED, GL_UNSIGNED_BYTE,
                        atlas.pixels.data() + static_cast<size_t>(from) * GlyphAtlas::size);
    // Remembering the version stops draw() from sending the full atlas again next frame.
    atlas_version_ = atlas.version;
    atlas.mark_uploaded();
}

// Returns the texture for a sprite, uploading it only when it is new or changed. It binds the
// texture only when it uploads, so the caller still has to bind the result.
GLuint GlGpu::sprite_texture(const Sprite& s) {
    // operator[] adds an empty entry for an unknown sprite; its texture is 0, so the early return
    // below is not taken.
    SpriteTexture& t = sprites_[&s];
    t.last_used = frame_number_;
    const std::vector<uint8_t>& pixels = s.pixels();
    // The version catches edited pixels, while the data pointer catches another sprite that now
    // lives at the same address.
    if (t.texture && t.version == s.version && t.pixels == pixels.data()) return t.texture;
    if (!t.texture) glGenTextures(1, &t.texture);
    glBindTexture(GL_TEXTURE_2D, t.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The upload reads width * height * 4 bytes, so a 16 x 16 sprite needs 1024. With fewer bytes
    // or a size of 0 it becomes a single white pixel, and the quad then shows its vertex colour
    // alone. The casts come before the multiplication so that it is not done in int.
    const bool complete = s.width > 0 && s.height > 0 &&
                          pixels.size() >= static_cast<size_t>(s.width) * static_cast<size_t>(s.height) * 4;
    static const uint8_t white[4] = {255, 255, 255, 255};
    // Allocates anew instead of updating in place, so a sprite may change its size between
    // versions.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, complete ? s.width : 1, complete ? s.height : 1, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, complete ? pixels.data() : white);
    t.version = s.version;
    t.pixels = pixels.data();
    return t.texture;
}

// Frees textures that no frame has asked for lately. One last used in frame 10 survives frame 130
// (a gap of 120) and goes at the end of frame 131.
void GlGpu::drop_unused_sprites() {
    constexpr int64_t kKeepFrames = 120;
    for (auto it = sprites_.begin(); it != sprites_.end();) {
        if (frame_number_ - it->second.last_used > kKeepFrames) {
            glDeleteTextures(1, &it->second.texture);
            // erase() returns the next entry, so the iterator is advanced in only one of the two
            // branches.
            it = sprites_.erase(it);
        } else {
            ++it;
        }
    }
}

// ===== Passes =================================================================

// Every buffer the frame draws from gets fresh storage and is written once,
// before the frame's first draw: rewriting a buffer that queued draws still
// read makes a driver (llvmpipe among them) wait for those draws first.
void GlGpu::upload_frame(const RenderFrame& frame) {
    // Opaque instances go first and see-through ones follow, in list order. The `first` of each
    // run counts within its own list, and draw() passes the matching start to draw_meshes().
    instances_.clear();
    // Normals need the inverse transpose to stay perpendicular under uneven scale: a model scaled
    // by (2, 1, 1) multiplies normals by (0.5, 1, 1). The shader restores their length.
    for (const std::vector<MeshDraw>* list : {&frame.opaque, &frame.transparent})
        for (const MeshDraw& d : *list)
            instances_.push_back({frame.view_projection * d.model,
                                  glm::transpose(glm::inverse(glm::mat3(d.model))), d.color,
                                  d.unlit ? 1.0f : 0.0f});
    if (!instances_.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
        // Asking for the largest size so far keeps the allocation steady from frame to frame. The
        // null upload gives the fresh storage, and only the used part is then written.
        instance_capacity_ = std::max(instances_.size(), instance_capacity_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instance_capacity_ * sizeof(MeshInstance)),
                     nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(instances_.size() * sizeof(MeshInstance)),
                        instances_.data());
    }

    // `lists` and `starts` must stay in the same order. Sizes of 6, 12, 0 and 30 vertices give
    // starts of 0, 6, 18 and 18 and a total of 48.
    const std::vector<BatchVertex>* lists[] = {&frame.blobs, &frame.particles, &frame.world_text,
                                               &frame.screen};
    uint32_t* starts[] = {&blobs_at_, &particles_at_, &world_text_at_, &screen_at_};
    size_t total = 0;
    for (size_t i = 0; i < std::size(lists); ++i) {
        *starts[i] = static_cast<uint32_t>(total);
        total += lists[i]->size();
    }
    // The starts are already reset here, and with every list empty draw_batch() gets no vertices
    // to draw.
    if (total == 0) return;
    glBindBuffer(GL_ARRAY_BUFFER, batch_vbo_);
    batch_capacity_ = std::max(total, batch_capacity_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch_capacity_ * sizeof(BatchVertex)), nullptr,
                 GL_STREAM_DRAW);
    for (size_t i = 0; i < std::size(lists); ++i)
        if (!lists[i]->empty())
            glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(*starts[i] * sizeof(BatchVertex)),
                            static_cast<GLsizeiptr>(lists[i]->size() * sizeof(BatchVertex)),
                            lists[i]->data());
}

// One instanced draw per run; the run's instances start at `first_instance`
// + run.first in the instance buffer (OpenGL 3.3 and OpenGL ES 3.0 have no
// base instance, so the attributes are pointed there).
void GlGpu::draw_meshes(const RenderFrame& frame, const std::vector<MeshRun>& runs, uint32_t first_instance) {
    // Returns before touching the program, so afterwards either program may be current. Callers
    // that go on to batches must select batch_program_ again.
    if (runs.empty()) return;
    glUseProgram(mesh_program_);
    glUniform3fv(mesh_u_.to_light, 1, glm::value_ptr(frame.to_light));
    glUniform3fv(mesh_u_.light_color, 1, glm::value_ptr(frame.light_color));
    glUniform3fv(mesh_u_.ambient, 1, glm::value_ptr(frame.ambient));
    // glVertexAttribPointer takes the buffer bound at the time of the call. Binding a vertex array
    // does not change that binding, so one bind serves all runs.
    glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
    constexpr GLsizei stride = sizeof(MeshInstance);
    for (const MeshRun& r : runs) {
        const GpuMesh& m = meshes_[static_cast<size_t>(r.mesh)][static_cast<size_t>(r.detail)];
        glBindVertexArray(m.vao);
        // Byte offset of the run's first instance. With 10 opaque objects, a see-through run with
        // first = 3 starts at instance 13.
        const size_t at = (first_instance + r.first) * sizeof(MeshInstance);
        auto point = [&](GLuint location, GLint size, size_t offset) {
            glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(at + offset));
        };
        // Each matrix column is a separate attribute: mvp steps by a vec4 through locations 2 to
        // 5, and the normal matrix by a vec3 through 6 to 8.
        for (GLuint c = 0; c < 4; ++c) point(2 + c, 4, offsetof(MeshInstance, mvp) + c * sizeof(glm::vec4));
        for (GLuint c = 0; c < 3; ++c)
            point(6 + c, 3, offsetof(MeshInstance, normal_matrix) + c * sizeof(glm::vec3));
        point(9, 4, offsetof(MeshInstance, color));
        point(10, 1, offsetof(MeshInstance, unlit));
        // The null pointer is an offset of 0 into the index buffer that the mesh's vertex array
        // holds.
        glDrawElementsInstanced(GL_TRIANGLES, m.index_count, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(r.count));
    }
}

// Expects batch_program_ to be current, with its matrix set and any needed texture bound. The
// shade goes to the shader as a number, so BatchShade values must match the cases in
// kBatchFragment.
void GlGpu::draw_batch(uint32_t first, uint32_t count, BatchShade shade) {
    if (count == 0) return;
    glBindVertexArray(batch_vao_);
    glUniform1i(batch_u_.shade, static_cast<int>(shade));
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first), static_cast<GLsizei>(count));
}

void GlGpu::draw(const RenderFrame& frame, GlyphAtlas& atlas) {
    // Counted up before any sprite is requested, so the stamps made in this frame equal
    // frame_number_ when drop_unused_sprites() compares them.
    ++frame_number_;
    const glm::ivec2 size = frame.screen_size;
    glViewport(0, 0, size.x, size.y);
    // glClear obeys the scissor box and the depth mask. Either one left over from earlier drawing
    // would keep part of the old image or depth.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(frame.clear_color.r, frame.clear_color.g, frame.clear_color.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (atlas.version != atlas_version_ || atlas.dirty_max_y > atlas.dirty_min_y) upload_atlas(atlas);
    upload_frame(frame);
    // Later texture binds go to unit 0, the unit that u_texture is set to.
    glActiveTexture(GL_TEXTURE0);

    // Straight alpha over the colour; the framebuffer's alpha stays opaque.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    // Without a camera the world passes are skipped, but the interface below is still drawn over
    // the clear colour.
    if (frame.has_camera) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CW);  // see mesh.h: outward triangles are clockwise on screen
        glDisable(GL_BLEND);
        draw_meshes(frame, frame.opaque_runs, 0);

        glEnable(GL_BLEND);
        // See-through things are still hidden by opaque ones, as the depth test stays on, but they
        // write no depth and so do not hide each other. Among them the drawing order decides what
        // ends up on top.
        glDepthMask(GL_FALSE);
        // glUniform calls act on the current program, so it has to be selected before the matrix
        // is set.
        glUseProgram(batch_program_);
        glUniformMatrix4fv(batch_u_.view_projection, 1, GL_FALSE, glm::value_ptr(frame.view_projection));
        glUniform1i(batch_u_.texture, 0);
        glDisable(GL_CULL_FACE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-1.0f, -4.0f);  // blobs lie on the ground: win the depth tie
        draw_batch(blobs_at_, static_cast<uint32_t>(frame.blobs.size()), BatchShade::Blob);
        glDisable(GL_POLYGON_OFFSET_FILL);

        glEnable(GL_CULL_FACE);
        // The see-through instances were stored after all the opaque ones, hence the start at
        // opaque.size().
        draw_meshes(frame, frame.transparent_runs, static_cast<uint32_t>(frame.opaque.size()));
        glDisable(GL_CULL_FACE);

        // draw_meshes() may have switched programs. The camera matrix and texture unit set earlier
        // are kept inside the batch program and need no second upload.
        glUseProgram(batch_program_);
        draw_batch(particles_at_, static_cast<uint32_t>(frame.particles.size()), BatchShade::Flat);
        glBindTexture(GL_TEXTURE_2D, atlas_texture_);
        draw_batch(world_text_at_, static_cast<uint32_t>(frame.world_text.size()), BatchShade::Glyph);
        glDepthMask(GL_TRUE);
    }

    // The interface: screen pixels, top-left origin, y down.
    if (!frame.screen_batches.empty()) {
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glUseProgram(batch_program_);
        // Bottom and top are swapped to turn y downwards. On an 800 x 600 screen, pixel (0, 0)
        // maps to (-1, 1) and (800, 600) to (1, -1).
        const glm::mat4 ortho =
            glm::ortho(0.0f, static_cast<float>(size.x), static_cast<float>(size.y), 0.0f, -1.0f, 1.0f);
        // Replaces the camera matrix in the shared batch program, which is why the world passes
        // set theirs again each frame.
        glUniformMatrix4fv(batch_u_.view_projection, 1, GL_FALSE, glm::value_ptr(ortho));
        glUniform1i(batch_u_.texture, 0);
        // With the depth test off, later batches cover earlier ones, so the list order must be
        // kept.
        for (const ScreenBatch& b : frame.screen_batches) {
            if (b.clipped) {
                glEnable(GL_SCISSOR_TEST);
                // Rounds outwards so that partly covered pixels stay visible. GL measures the box
                // from the bottom: on a 600 pixel high screen, a clip from y 100.5 to 200.2
                // becomes 100 to 201, so the box starts at 399 and is 101 high. A reversed clip
                // gets size 0, as a negative size is a GL error.
                const glm::ivec2 lo = glm::ivec2(glm::floor(b.clip_min)),
                                 hi = glm::ivec2(glm::ceil(b.clip_max));
                glScissor(lo.x, size.y - hi.y, std::max(hi.x - lo.x, 0), std::max(hi.y - lo.y, 0));
            } else {
                glDisable(GL_SCISSOR_TEST);
            }
            if (b.shade == BatchShade::Glyph) glBindTexture(GL_TEXTURE_2D, atlas_texture_);
            if (b.shade == BatchShade::Sprite && b.sprite)
                glBindTexture(GL_TEXTURE_2D, sprite_texture(*b.sprite));
            // b.first counts from the start of the screen list, and screen_at_ moves it to that
            // list's place in the shared buffer.
            draw_batch(screen_at_ + b.first, b.count, b.shade);
        }
        glDisable(GL_SCISSOR_TEST);
    }
    glBindVertexArray(0);
    // Runs after the draws, so a texture used in this frame has a gap of 0 and stays.
    drop_unused_sprites();
}

// An empty size returns false and leaves `rgba` untouched. After a GL error `rgba` has already
// been resized and its contents should not be used.
bool GlGpu::read_pixels(glm::ivec2 size, std::vector<uint8_t>& rgba) {
    if (size.x <= 0 || size.y <= 0) return false;
    const size_t stride = static_cast<size_t>(size.x) * 4;
    rgba.resize(stride * static_cast<size_t>(size.y));
    // Makes GL write rows back to back, which the stride of width * 4 relies on.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    if (glGetError() != GL_NO_ERROR) return false;
    // OpenGL's rows start at the bottom.
    row_.resize(stride);
    // Swaps rows from the outside in. With 5 rows, 0 trades with 4 and 1 with 3, while the middle
    // row stays where it is.
    for (int y = 0; y < size.y / 2; ++y) {
        uint8_t* a = rgba.data() + static_cast<size_t>(y) * stride;
        uint8_t* b = rgba.data() + static_cast<size_t>(size.y - 1 - y) * stride;
        std::memcpy(row_.data(), a, stride);
        std::memcpy(a, b, stride);
        std::memcpy(b, row_.data(), stride);
    }
    return true;
}

}  // namespace

std::unique_ptr<Renderer::Gpu> Renderer::Gpu::create(std::string& error) {
    auto gpu = std::make_unique<GlGpu>();
    // On failure the half-built object is destroyed on return, which frees the GL objects it had
    // made.
    if (!gpu->start(error)) return nullptr;
    return gpu;
}

}  // namespace ff
