/*
 * Turns WAV data into AudioClips and hands out their sample bytes. Clips from memory and from
 * files share one chunk walk, which takes a reader callback and checks the format before a clip is
 * made. A clip from memory copies its samples at once. A clip from a file keeps only where they
 * lie, and the first samples() call reads them, so that call changes the clip although it is const
 * and must not overlap another on the same clip. Frame count and length come from the stored byte
 * count and need no read.
 */
#include "engine/audio/audio_clip.h"

#include "engine/core/log.h"
#include "engine/data/data_error.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace ff {

// What the chunks of a WAV file say.
struct AudioClip::WavLayout {
    int channels = 0, sample_rate = 0, bits = 0;
    uint64_t data_at = 0, data_bytes = 0;  // the whole frames of the (last) data chunk
};

// The file a clip's samples wait in, and the file as the clip saw it.
struct AudioClip::Source {
    std::filesystem::path file;
    uint64_t data_at = 0;  // where the samples start
    // Compared again when the samples are read, so that offsets from the old header are not
    // applied to a changed file.
    long long size = 0, modified_ns = 0;
};

// One frame holds a sample for each channel: 2 channels of 16 bits make 4 bytes, so 1000 bytes are
// 250 frames. A clip with no format set gives 0 instead of dividing by zero.
int64_t AudioClip::frames() const {
    const int frame_bytes = channels * bits / 8;
    return frame_bytes > 0 ? static_cast<int64_t>(sample_bytes_ / static_cast<uint64_t>(frame_bytes)) : 0;
}

float AudioClip::length() const {
    return sample_rate > 0 ? static_cast<float>(static_cast<double>(frames()) / sample_rate) : 0.0f;
}

namespace {

// The top byte is made unsigned before its shift, because 0x80 or more shifted by 24 does not fit
// a signed int.
uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;

// RIFF layout: "RIFF" size "WAVE", then chunks of (4-byte id, 32-bit size,
// data padded to an even length); "fmt " describes the samples, "data" holds
// them. `read(at, n, out)` copies bytes [at, at + n) of the `total` there are.
template <class Read> AudioClip::WavLayout walk_wav(uint64_t total, Read&& read, const std::string& name) {
    auto fail = [&name](const std::string& what) -> DataError {
        return DataError("audio clip " + name + ": " + what);
    };
    // 26 bytes reach just past the sub-format code at offset 24, the last field used.
    std::array<uint8_t, 26> buf{};
    if (total < 12) throw fail("not a WAV file (expected a RIFF/WAVE header)");
    read(0, 12, buf.data());
    if (std::memcmp(buf.data(), "RIFF", 4) != 0 || std::memcmp(buf.data() + 8, "WAVE", 4) != 0)
        throw fail("not a WAV file (expected a RIFF/WAVE header)");
    AudioClip::WavLayout out;
    bool have_format = false, have_data = false;
    // Fewer than 8 bytes left cannot hold a chunk header and are ignored. The condition also keeps
    // `total - body` below from wrapping.
    for (uint64_t at = 12; at + 8 <= total;) {
        std::array<uint8_t, 8> chunk{};
        read(at, 8, chunk.data());
        const uint64_t size = le32(chunk.data() + 4);
        const uint64_t body = at + 8;
        if (size > total - body)
            throw fail("chunk '" + std::string(reinterpret_cast<const char*>(chunk.data()), 4) +
                       "' runs past the end of the file (truncated?)");
        if (std::memcmp(chunk.data(), "fmt ", 4) == 0) {
            if (size < 16) throw fail("format chunk too short");
            // A shorter chunk fills only part of the buffer, hence the size test before offset 24
            // is used.
            read(body, static_cast<size_t>(std::min<uint64_t>(size, buf.size())), buf.data());
            const uint8_t* f = buf.data();
            uint16_t format = le16(f);
            if (format == kFormatExtensible && size >= 26)
                format = le16(f + 24);  // sub-format GUID starts with the code
            out.channels = le16(f + 2);
            // A rate above the int range turns negative here and fails the range check below.
            out.sample_rate = static_cast<int>(le32(f + 4));
            out.bits = le16(f + 14);
            if (format != kFormatPcm)
                throw fail("expected uncompressed PCM samples, got format code " + std::to_string(format));
            if (out.channels != 1 && out.channels != 2)
                throw fail("expected 1 or 2 channels, got " + std::to_string(out.channels));
            if (out.bits != 8 && out.bits != 16)
                throw fail("expected 8 or 16 bits per sample, got " + std::to_string(out.bits));
            if (out.sample_rate <= 0 || out.sample_rate > 384000)
                throw fail("expected a sample rate of 1 to 384000, got " + std::to_string(out.sample_rate));
            have_format = true;
        } else if (std::memcmp(chunk.data(), "data", 4) == 0) {
            // The frame size divides below. The format checks leave it at 1, 2 or 4, never 0.
            if (!have_format) throw fail("data chunk before the format chunk");
            const uint64_t frame = static_cast<uint64_t>(out.channels * out.bits / 8);
            out.data_at = body;
            out.data_bytes = size / frame * frame;  // a torn last frame is dropped
            have_data = true;
        }
        // An odd size skips its pad byte: a 5-byte body at 44 puts the next chunk at 50. The
        // 64-bit sum cannot wrap with 32-bit sizes.
        at = body + size + (size & 1);
    }
    if (!have_format) throw fail("no format chunk");
    if (!have_data) throw fail("no data chunk");
    return out;
}

// An open file, closed when this goes.
struct Fd {
    // Do not copy an Fd: both copies would close the same descriptor.
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// Reads `n` bytes at `at`; false when the file has fewer.
bool read_fully(int fd, uint64_t at, size_t n, uint8_t* out) {
    // pread may return less than asked, so it repeats until all is there. End of file and errors
    // both end it with false.
    while (n > 0) {
        const ssize_t got = ::pread(fd, out, n, static_cast<off_t>(at));
        if (got <= 0) return false;
        out += got;
        at += static_cast<uint64_t>(got);
        n -= static_cast<size_t>(got);
    }
    return true;
}

long long modified_ns(const struct stat& st) {
    return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

}  // namespace

// Sets the format and byte count only; the caller must still supply samples_ or source_.
std::shared_ptr<AudioClip> AudioClip::from_layout(const WavLayout& w) {
    auto clip = std::make_shared<AudioClip>();
    clip->channels = w.channels;
    clip->sample_rate = w.sample_rate;
    clip->bits = w.bits;
    clip->sample_bytes_ = w.data_bytes;
    return clip;
}

// The reader needs no bounds check, since walk_wav asks only for ranges it has tested against the
// total. The bytes are copied, so `b` may go afterwards.
std::shared_ptr<AudioClip> AudioClip::from_wav(std::span<const uint8_t> b, const std::string& name) {
    const AudioClip::WavLayout w = walk_wav(
        b.size(), [&b](uint64_t at, size_t n, uint8_t* out) { std::memcpy(out, b.data() + at, n); }, name);
    auto clip = from_layout(w);
    clip->samples_.assign(b.data() + w.data_at, b.data() + w.data_at + w.data_bytes);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::load_wav(const std::filesystem::path& file) {
    const std::string name = file.string();
    Fd in{::open(file.c_str(), O_RDONLY | O_CLOEXEC)};
    struct stat st {};
    if (in.fd < 0 || ::fstat(in.fd, &st) != 0) throw DataError("audio clip " + name + ": cannot be read");
    // Anything but a plain file (a folder named so) reads as no bytes.
    const uint64_t total = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
    // The chunk headers sit near the start of the file: one read serves them.
    std::array<uint8_t, 512> head{};
    const size_t in_head = static_cast<size_t>(std::min<uint64_t>(total, head.size()));
    if (!read_fully(in.fd, 0, in_head, head.data()))
        throw DataError("audio clip " + name + ": cannot be read");
    const AudioClip::WavLayout w = walk_wav(
        total,
        [&](uint64_t at, size_t n, uint8_t* out) {
            // A range that crosses the end of the head, such as 8 bytes at 508, is read whole from
            // the file.
            if (at + n <= in_head) std::memcpy(out, head.data() + at, n);
            else if (!read_fully(in.fd, at, n, out))
                throw DataError("audio clip " + name + ": cannot be read");
        },
        name);
    auto clip = from_layout(w);
    clip->source_ = std::make_shared<const Source>(
        Source{file, w.data_at, static_cast<long long>(st.st_size), modified_ns(st)});
    return clip;
}

const std::vector<uint8_t>& AudioClip::samples() const {
    if (!source_) return samples_;
    // Emptying source_ first means one attempt only: later calls return samples_, whether the read
    // worked or not.
    const std::shared_ptr<const Source> src = std::move(source_);
    samples_.resize(static_cast<size_t>(sample_bytes_));
    Fd in{::open(src->file.c_str(), O_RDONLY | O_CLOEXEC)};
    struct stat st {};
    const bool same = in.fd >= 0 && ::fstat(in.fd, &st) == 0 && st.st_size == src->size &&
                      modified_ns(st) == src->modified_ns;
    if (!same || !read_fully(in.fd, src->data_at, samples_.size(), samples_.data())) {
        // Silence is 128 for unsigned 8-bit samples and 0 for signed 16-bit ones. The fill also
        // overwrites a partial read, and the length stays as announced.
        std::fill(samples_.begin(), samples_.end(), bits == 8 ? uint8_t{128} : uint8_t{0});
        log::error("audio clip " + src->file.string() +
                   ": changed or went away since it loaded; it plays as silence");
    }
    return samples_;
}

std::shared_ptr<AudioClip> AudioClip::silence(float seconds, int sample_rate) {
    auto clip = std::make_shared<AudioClip>();
    clip->sample_rate = sample_rate;
    clip->channels = 1;
    clip->bits = 16;
    // Two bytes a mono frame: 0.5 seconds at 44100 gives 22050 frames, 44100 bytes. Negative
    // seconds give an empty clip.
    clip->samples_.assign(static_cast<size_t>(std::lround(std::max(seconds, 0.0f) * sample_rate)) * 2, 0);
    clip->sample_bytes_ = clip->samples_.size();
    return clip;
}

}  // namespace ff
