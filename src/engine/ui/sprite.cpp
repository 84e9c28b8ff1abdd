#include "engine/data/asset_root.h"
#include "engine/data/data_error.h"
#include "engine/data/reflection.h"
#include "engine/ui/draw_list.h"

#include <algorithm>
#include <cmath>
#include <png.h>

namespace ff {

std::shared_ptr<Sprite> Sprite::load_png(const std::filesystem::path& file, std::string path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.string().c_str())) {
        const std::string why = image.message[0] ? image.message : "cannot be read";
        png_image_free(&image);
        throw DataError("sprite '" + path + "': " + file.string() + ": " + why);
    }
    image.format = PNG_FORMAT_RGBA;
    auto sprite = std::make_shared<Sprite>();
    sprite->path = std::move(path);
    sprite->width = static_cast<int>(image.width);
    sprite->height = static_cast<int>(image.height);
    sprite->pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, sprite->pixels.data(), 0, nullptr)) {
        const std::string why = image.message;
        png_image_free(&image);
        throw DataError("sprite '" + sprite->path + "': " + file.string() + ": " + why);
    }
    return sprite;
}

std::shared_ptr<Sprite> Sprite::solid(int width, int height, glm::u8vec4 rgba, std::string path) {
    auto sprite = std::make_shared<Sprite>();
    sprite->path = std::move(path);
    sprite->width = std::max(width, 0);
    sprite->height = std::max(height, 0);
    sprite->pixels.resize(static_cast<size_t>(sprite->width) * static_cast<size_t>(sprite->height) * 4);
    for (size_t i = 0; i < sprite->pixels.size(); i += 4)
        for (int c = 0; c < 4; ++c) sprite->pixels[i + static_cast<size_t>(c)] = rgba[c];
    return sprite;
}

std::shared_ptr<Sprite> Sprite::round(int size, float ring_width, std::string path) {
    auto sprite = solid(size, size, {255, 255, 255, 0}, std::move(path));
    const float r = size * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Distance of the pixel centre from the circle's centre; one pixel
            // of soft edge on each side that has one.
            const float d = std::hypot(x + 0.5f - r, y + 0.5f - r);
            float a = std::clamp(r - d, 0.0f, 1.0f);
            if (ring_width > 0) a = std::min(a, std::clamp(d - (r - ring_width), 0.0f, 1.0f));
            sprite->pixels[(static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4 +
                           3] = static_cast<uint8_t>(std::lround(a * 255));
        }
    return sprite;
}

namespace ui {

// "sprites/coin" -> <assets>/sprites/coin.png. A path that could leave the
// assets folder (absolute, or with a ".." part) is refused.
std::shared_ptr<Sprite> load_sprite_asset(const std::string& path) {
    const std::filesystem::path rel(path);
    if (path.empty() || rel.is_absolute() || rel.has_root_name())
        throw DataError("sprite '" + path + "': expected a path inside the assets folder");
    for (const auto& part : rel)
        if (part == "..") throw DataError("sprite '" + path + "': expected a path inside the assets folder");
    std::filesystem::path file = asset_root() / rel;
    if (rel.extension() != ".png") file += ".png";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        throw DataError("sprite '" + path + "': no file " + file.string());
    return Sprite::load_png(file, path);
}

}  // namespace ui
}  // namespace ff
