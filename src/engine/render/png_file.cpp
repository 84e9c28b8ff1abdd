/*
 * Converts between RGBA8 buffers and PNG files through libpng's simplified API, which reports
 * failure by return value and a message in the png_image. Both functions zero that struct and set
 * its version before the first libpng call, which checks it.
 */
#include "engine/render/png_file.h"

#include <png.h>

#include <cstring>

namespace ff {

bool write_png(const std::filesystem::path& file, glm::ivec2 size, const std::vector<uint8_t>& rgba,
               std::string* error) {
    auto fail = [error](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    // Each side is widened to size_t before multiplying, so a large image does not overflow int. A
    // longer buffer is accepted and its tail ignored.
    if (size.x <= 0 || size.y <= 0 ||
        rgba.size() < static_cast<size_t>(size.x) * static_cast<size_t>(size.y) * 4)
        return fail("no pixels to write");
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(size.x);
    image.height = static_cast<png_uint_32>(size.y);
    image.format = PNG_FORMAT_RGBA;
    // A row stride of 0 means tightly packed rows, here 4 * width bytes each.
    if (!png_image_write_to_file(&image, file.c_str(), 0, rgba.data(), 0, nullptr)) {
        std::string why = image.message[0] ? image.message : "cannot be written";
        png_image_free(&image);
        return fail(file.string() + ": " + why);
    }
    return true;
}

bool read_png(const std::filesystem::path& file, glm::ivec2& size, std::vector<uint8_t>& rgba,
              std::string* error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) {
        if (error) *error = file.string() + ": " + image.message;
        return false;
    }
    // The format must be set before the next two calls: PNG_IMAGE_SIZE counts channels from it (2
    // x 3 pixels give 24 bytes), and the read converts to it.
    image.format = PNG_FORMAT_RGBA;
    rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        if (error) *error = file.string() + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    size = {static_cast<int>(image.width), static_cast<int>(image.height)};
    return true;
}

}  // namespace ff
