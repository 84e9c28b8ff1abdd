/*
 * Makes sprites from PNG files and from code. load_sprite_asset() turns an asset path into a file,
 * and load_png() reads only the header and keeps the file name in undecoded_. The first pixels()
 * call then runs decode(), which fills pixels_ or leaves it empty. A non-empty undecoded_ is the
 * one sign that a picture is still to be read, so whatever supplies pixels has to clear it.
 */
#include "engine/core/log.h"
#include "engine/data/asset_root.h"
#include "engine/data/data_error.h"
#include "engine/data/reflection.h"
#include "engine/ui/draw_list.h"

#include <algorithm>
#include <cmath>
#include <png.h>

namespace ff {

namespace {

// The message of a file that libpng cannot read.
std::string png_error(const std::string& path, const std::filesystem::path& file, const png_image& image,
                      const char* otherwise) {
    // The message is empty when libpng itself had no complaint, as when only the size check in
    // decode() failed.
    return "sprite '" + path + "': " + file.string() + ": " + (image.message[0] ? image.message : otherwise);
}

}  // namespace

std::shared_ptr<Sprite> Sprite::load_png(const std::filesystem::path& file, std::string path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.string().c_str())) {
        const std::string why = png_error(path, file, image, "cannot be read");
        png_image_free(&image);
        throw DataError(why);
    }
    // Only the header was wanted. This releases libpng's reading state; the width and height in
    // the struct can still be read.
    png_image_free(&image);
    auto sprite = std::make_shared<Sprite>();
    sprite->path = std::move(path);
    sprite->width = static_cast<int>(image.width);
    sprite->height = static_cast<int>(image.height);
    sprite->undecoded_ = file;
    return sprite;
}

const std::vector<uint8_t>& Sprite::pixels() const {
    if (!undecoded_.empty()) decode();
    return pixels_;
}

void Sprite::set_pixels(std::vector<uint8_t> rgba) {
    // Otherwise the next pixels() call would decode the file over the new picture.
    undecoded_.clear();
    pixels_ = std::move(rgba);
    ++version;
}

void Sprite::decode() const {
    const std::filesystem::path file = std::move(undecoded_);
    // A moved-from path need not be empty. Clearing it before the read also means a failing
    // picture is tried and logged once, not at every pixels() call.
    undecoded_.clear();
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // The size must still be the one read at load, because width and height are already public and
    // have to agree with the length of pixels_.
    bool read = png_image_begin_read_from_file(&image, file.string().c_str()) &&
                static_cast<int>(image.width) == width && static_cast<int>(image.height) == height;
    if (read) {
        image.format = PNG_FORMAT_RGBA;
        pixels_.resize(PNG_IMAGE_SIZE(image));
        // A row stride of 0 asks for rows packed without gaps, top row first.
        read = png_image_finish_read(&image, nullptr, pixels_.data(), 0, nullptr);
    }
    if (!read) {
        log::error(png_error(path, file, image, "changed since it was loaded"));
        // The buffer was sized before the read, so a failure part way would otherwise leave a
        // broken picture in it.
        pixels_.clear();
    }
    png_image_free(&image);
}

std::shared_ptr<Sprite> Sprite::solid(int width, int height, glm::u8vec4 rgba, std::string path) {
    auto sprite = std::make_shared<Sprite>();
    sprite->path = std::move(path);
    // A negative size becomes 0 here, before the cast to size_t could turn it into a huge one.
    sprite->width = std::max(width, 0);
    sprite->height = std::max(height, 0);
    sprite->pixels_.resize(static_cast<size_t>(sprite->width) * static_cast<size_t>(sprite->height) * 4);
    for (size_t i = 0; i < sprite->pixels_.size(); i += 4)
        for (int c = 0; c < 4; ++c) sprite->pixels_[i + static_cast<size_t>(c)] = rgba[c];
    return sprite;
}

std::shared_ptr<Sprite> Sprite::round(int size, float ring_width, std::string path) {
    // Starts as white with alpha 0, so the loop has only alpha to write and the soft edge stays
    // white.
    auto sprite = solid(size, size, {255, 255, 255, 0}, std::move(path));
    const float r = size * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Distance of the pixel centre from the circle's centre; one pixel
            // of soft edge on each side that has one.
            const float d = std::hypot(x + 0.5f - r, y + 0.5f - r);
            // For size 8 the radius is 4; pixel (7, 3) has its centre 3.54 away, so alpha is 0.46,
            // stored as 118.
            float a = std::clamp(r - d, 0.0f, 1.0f);
            // The inner edge fades the same way: radius 4 and ring width 2 give alpha 0 at
            // distance 2, 1 at 3 and 0 again at 4.
            if (ring_width > 0) a = std::min(a, std::clamp(d - (r - ring_width), 0.0f, 1.0f));
            sprite
                ->pixels_[(static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4 +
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
    // Appends instead of replacing, so "sprites/a.b" becomes a.b.png, while a path already ending
    // in .png is kept.
    if (rel.extension() != ".png") file += ".png";
    std::error_code ec;
    // With the error code a failed lookup returns false instead of throwing, so it too is reported
    // as a DataError.
    if (!std::filesystem::is_regular_file(file, ec))
        throw DataError("sprite '" + path + "': no file " + file.string());
    return Sprite::load_png(file, path);
}

}  // namespace ui
}  // namespace ff
