/*
 * Walks the boxes of an MP4 to find how many video frames it holds, how long they last and up to
 * which byte the file is complete, even when writing stopped midway. The movie header names the
 * video track; each fragment header ("moof") is then parsed and held until its data box ("mdat")
 * proves complete, and only then are its frames added. For a data box cut by the end of the file,
 * the frames that still fit are counted apart. Headers are read into memory, but frame data is
 * not. Damage before a usable movie header is an error; later damage mostly ends the walk with
 * what was counted so far.
 */
#include "infrastructure/ffmpeg/mp4_layout.hpp"

#include "base/files.hpp"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace quorvane::infrastructure::ffmpeg {

namespace fs = std::filesystem;

namespace {

// A long regular MP4's header holds a few entries per frame (about 5 MB for
// two hours at 60 fps); a fragment's header a few per frame of two seconds.
// Anything larger is no header of a video of ours.
constexpr std::uint64_t kMaxMovieHeader = 64ull << 20;
// A fragment header above this limit ends the walk as a cut, while a movie header above its own
// limit is an error.
constexpr std::uint64_t kMaxFragmentHeader = 16ull << 20;

using Bytes = std::vector<unsigned char>;

// Each byte is widened before the shift, since a first byte of 0x80 or more shifted by 24 would
// not fit in an int. The bytes 00 00 01 02 give 258.
std::uint32_t be32(const unsigned char* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}
std::uint64_t be64(const unsigned char* p) { return (std::uint64_t(be32(p)) << 32) | be32(p + 4); }

// A view of one box's body inside a header that was read whole.
struct Span {
    const unsigned char* data = nullptr;
    std::size_t size = 0;

    // Whether n bytes can be read at `at`. Written without at + n, which could wrap; the first
    // test keeps size - at from going below zero. With size 10, has(8, 4) is false because only 2
    // bytes remain.
    bool has(std::size_t at, std::size_t n) const { return at <= size && n <= size - at; }
    // Neither reader checks bounds, so callers must ask has() first.
    std::uint32_t u32(std::size_t at) const { return be32(data + at); }
    std::uint64_t u64(std::size_t at) const { return be64(data + at); }
};

// Calls `f(type, body)` for each child box of `parent`; false when a child's
// size does not fit in it.
template <class F>
bool each_child(Span parent, F&& f) {
    std::size_t at = 0;
    // Fewer than 8 bytes left at the end cannot hold a box header and are ignored without failing.
    while (parent.has(at, 8)) {
        std::uint64_t size = parent.u32(at);
        std::size_t header = 8;
        // A size of 1 means the real size follows the type as 64 bits; a size of 0 means the box
        // runs to the end of its parent.
        if (size == 1) {
            if (!parent.has(at, 16)) return false;
            size = parent.u64(at + 8);
            header = 16;
        } else if (size == 0) {
            size = parent.size - at;
        }
        // A size below its own header would make the body's length wrap, and a size of 0 would
        // keep the loop in place.
        if (size < header || size > parent.size - at) return false;
        const std::string_view type(reinterpret_cast<const char*>(parent.data + at + 4), 4);
        // `f` can also stop the walk: its false becomes the result, which read_fragment() uses to
        // reject a whole fragment.
        if (!f(type, Span{parent.data + at + header, static_cast<std::size_t>(size) - header})) return false;
        at += static_cast<std::size_t>(size);
    }
    return true;
}

// The one child of `parent` of `type`, if any.
std::optional<Span> child(Span parent, std::string_view type) {
    std::optional<Span> found;
    // The result is ignored on purpose: a malformed box further on does not lose a child already
    // found. Of several with the same type, the first is kept.
    each_child(parent, [&](std::string_view t, Span body) {
        if (t == type && !found) found = body;
        return true;
    });
    return found;
}

// Durations count in units of 1/timescale second. `duration` and `samples` cover what the movie
// header itself describes; the fragments' share is added at the end of read_mp4_layout().
struct VideoTrack {
    std::uint32_t id = 0;
    std::uint32_t timescale = 0;
    std::uint64_t duration = 0;
    std::uint64_t samples = 0;
    // The fragments' defaults for this track ("trex").
    std::uint32_t default_duration = 0;
    std::uint32_t default_size = 0;
};

// A "trak" that is a video track, with its sample count and length.
std::optional<VideoTrack> video_track(Span trak) {
    const auto tkhd = child(trak, "tkhd");
    const auto mdia = child(trak, "mdia");
    if (!tkhd || !mdia) return std::nullopt;
    const auto hdlr = child(*mdia, "hdlr");
    // The handler type follows 4 bytes of version and flags and 4 more bytes, hence offset 8.
    if (!hdlr || !hdlr->has(8, 4) || std::string_view(reinterpret_cast<const char*>(hdlr->data + 8), 4) != "vide")
        return std::nullopt;
    VideoTrack track;
    const bool tkhd_v1 = tkhd->has(0, 1) && tkhd->data[0] == 1;
    // Two times stand between the version word and the id: 4 + 2 * 8 = 20 with the 64-bit times of
    // version 1, 4 + 2 * 4 = 12 otherwise.
    const std::size_t id_at = tkhd_v1 ? 20 : 12;
    if (!tkhd->has(id_at, 4)) return std::nullopt;
    track.id = tkhd->u32(id_at);
    const auto mdhd = child(*mdia, "mdhd");
    if (!mdhd || !mdhd->has(0, 1)) return std::nullopt;
    // Version 1 widens the two times and the duration to 64 bits but leaves the timescale at 32:
    // timescale at 20, duration at 24, 12 bytes in all.
    if (mdhd->data[0] == 1) {
        if (!mdhd->has(20, 12)) return std::nullopt;
        track.timescale = mdhd->u32(20);
        track.duration = mdhd->u64(24);
    } else {
        if (!mdhd->has(12, 8)) return std::nullopt;
        track.timescale = mdhd->u32(12);
        track.duration = mdhd->u32(16);
    }
    const auto minf = child(*mdia, "minf");
    const auto stbl = minf ? child(*minf, "stbl") : std::nullopt;
    // A missing sample table leaves the count at 0 and does not reject the track. Both table forms
    // keep their count at offset 8.
    if (stbl) {
        if (const auto stsz = child(*stbl, "stsz"); stsz && stsz->has(8, 4)) track.samples = stsz->u32(8);
        else if (const auto stz2 = child(*stbl, "stz2"); stz2 && stz2->has(8, 4)) track.samples = stz2->u32(8);
    }
    return track;
}

std::optional<VideoTrack> movie_video_track(Span moov) {
    std::optional<VideoTrack> track;
    each_child(moov, [&](std::string_view type, Span body) {
        // An audio track yields none here, so the search goes on to the next "trak"; the first
        // video track wins.
        if (type == "trak" && !track) track = video_track(body);
        return true;
    });
    if (!track) return std::nullopt;
    // Done after the track is known, because its id selects the matching "trex"; the order of the
    // boxes in the header does not matter. Without a match both defaults stay 0.
    if (const auto mvex = child(moov, "mvex")) {
        each_child(*mvex, [&](std::string_view type, Span trex) {
            if (type == "trex" && trex.has(4, 20) && trex.u32(4) == track->id) {
                track->default_duration = trex.u32(12);
                track->default_size = trex.u32(16);
            }
            return true;
        });
    }
    return track;
}

// One track run of the video track: where its frames lie in the file.
struct Run {
    // An offset from the start of the file, unlike `entries`, which counts from the start of the
    // fragment's header bytes.
    std::uint64_t data_start = 0;
    std::uint32_t count = 0;
    std::uint32_t default_size = 0;
    // The per-frame entries inside the fragment's header, when the sizes
    // are given one by one.
    std::size_t entries = 0, stride = 0, size_field = 0;
    bool sizes_listed = false;
};

// Runs refer to the header by offset and not by pointer, so a Fragment can be moved without
// breaking them.
struct Fragment {
    Bytes header;  // the "moof" body that `runs` point into
    std::vector<Run> runs;
    std::uint64_t frames = 0;
    std::uint64_t duration = 0;

    // The frames that lie whole before `end`, in file order, the first
    // that does not stopping the count.
    std::uint64_t whole_before(std::uint64_t end) const {
        std::uint64_t whole = 0;
        for (const Run& run : runs) {
            std::uint64_t at = run.data_start;
            if (!run.sizes_listed) {
                // A size of 0 would divide by zero below, and a start past `end` would make the
                // subtraction wrap.
                if (run.default_size == 0 || at > end) return whole;
                // Equal sizes need no loop: five frames of 100 bytes from 1000 with `end` at 1250
                // give fit = 2, so two frames count and the search stops.
                const std::uint64_t fit = (end - at) / run.default_size;
                whole += std::min<std::uint64_t>(fit, run.count);
                if (fit < run.count) return whole;
                continue;
            }
            for (std::uint32_t i = 0; i < run.count; ++i) {
                // read_fragment() has checked that all `count` entries lie inside the header.
                // Sizes 100, 50 and 200 from 1000 with `end` at 1200 reach 1100, 1150 and 1350, so
                // two frames are whole.
                at += be32(header.data() + run.entries + i * run.stride + run.size_field);
                if (at > end) return whole;
                ++whole;
            }
        }
        return whole;
    }
};

// The video track's part of a "moof" that starts at `moof_start`; none when
// it is malformed, or when its frames would lie outside any file of
// `file_size` bytes (a cut fragment's data may run past the end, but never
// start there).
std::optional<Fragment> read_fragment(Bytes body, std::uint64_t moof_start, std::uint64_t file_size,
                                      const VideoTrack& track) {
    Fragment fragment;
    fragment.header = std::move(body);
    // Taken after the move, so that the view covers the bytes the fragment keeps.
    const Span moof{fragment.header.data(), fragment.header.size()};
    bool ok = each_child(moof, [&](std::string_view type, Span traf) {
        if (type != "traf") return true;
        const auto tfhd = child(traf, "tfhd");
        if (!tfhd || !tfhd->has(0, 8)) return false;
        // Returning true skips another track's part; returning false would drop the whole
        // fragment.
        if (tfhd->u32(4) != track.id) return true;
        const std::uint32_t flags = tfhd->u32(0) & 0xffffff;
        // Optional fields follow the track id in a fixed order, each present only if its flag is
        // set, so `at` must also step over the ones that are not used.
        std::size_t at = 8;
        std::uint64_t base = moof_start;
        // The track's defaults hold unless this fragment's own header replaces them below.
        std::uint32_t default_duration = track.default_duration, default_size = track.default_size;
        // Without an explicit base every traf counts from the moof: what
        // ffmpeg writes sets one, and so do the other muxers we meet.
        if (flags & 0x1) {
            if (!tfhd->has(at, 8)) return false;
            base = tfhd->u64(at);
            if (base > file_size) return false;
            at += 8;
        }
        if (flags & 0x2) at += 4;
        if (flags & 0x8) {
            if (!tfhd->has(at, 4)) return false;
            default_duration = tfhd->u32(at);
            at += 4;
        }
        if (flags & 0x10) {
            if (!tfhd->has(at, 4)) return false;
            default_size = tfhd->u32(at);
        }
        // A run without an offset of its own starts where the previous run's data ended.
        std::uint64_t next_data = base;
        return each_child(traf, [&](std::string_view t, Span trun) {
            if (t != "trun") return true;
            if (!trun.has(0, 8)) return false;
            const std::uint32_t run_flags = trun.u32(0) & 0xffffff;
            Run run;
            run.count = trun.u32(4);
            run.default_size = default_size;
            std::size_t entry = 8;
            run.data_start = next_data;
            if (run_flags & 0x1) {
                if (!trun.has(entry, 4)) return false;
                const auto offset = static_cast<std::int32_t>(trun.u32(entry));
                // The offset is signed and may point before the base, but not before the start of
                // the file: base 100 with offset -200 is refused.
                if (offset < 0 && static_cast<std::uint64_t>(-static_cast<std::int64_t>(offset)) > base) return false;
                // The unsigned sum wraps to the right value for a negative offset: base 5000 with
                // offset -1000 gives 4000.
                run.data_start = base + static_cast<std::uint64_t>(static_cast<std::int64_t>(offset));
                entry += 4;
            }
            if (run.data_start > file_size) return false;
            if (run_flags & 0x4) entry += 4;
            const bool durations = run_flags & 0x100;
            run.sizes_listed = run_flags & 0x200;
            // Each entry holds 4 bytes per field present. With durations and sizes both listed the
            // stride is 8 and the size sits at 4, after the duration.
            run.stride = 4 * ((durations ? 1 : 0) + (run.sizes_listed ? 1 : 0) + ((run_flags & 0x400) ? 1 : 0) +
                              ((run_flags & 0x800) ? 1 : 0));
            run.size_field = durations ? 4 : 0;
            // Dividing the room left avoids a product of count and stride, and min() keeps the
            // subtraction from wrapping when the optional fields already pass the end.
            if (run.stride > 0 && (trun.size - std::min(entry, trun.size)) / run.stride < run.count) return false;
            if (!trun.has(entry, 0)) return false;
            run.entries = static_cast<std::size_t>(trun.data - moof.data) + entry;
            std::uint64_t bytes = 0;
            // With no entries the box's size puts no bound on `count`, so the totals are
            // multiplied out instead of looped over.
            if (run.stride == 0) {
                fragment.duration += std::uint64_t(run.count) * default_duration;
                bytes = std::uint64_t(run.count) * default_size;
            } else {
                for (std::uint32_t i = 0; i < run.count; ++i) {
                    const std::size_t e = entry + std::size_t(i) * run.stride;
                    fragment.duration += durations ? trun.u32(e) : default_duration;
                    bytes += run.sizes_listed ? trun.u32(e + run.size_field) : default_size;
                }
            }
            // Sizes of 32 bits at most, 2^32 of them at most: no wrap from a
            // start inside the file.
            fragment.frames += run.count;
            next_data = run.data_start + bytes;
            fragment.runs.push_back(run);
            return true;
        });
    });
    if (!ok) return std::nullopt;
    return fragment;
}

} // namespace

// Errors are kept for files without a usable movie header; a cut after it still returns a layout,
// with `cut` set.
std::expected<Mp4Layout, std::string> read_mp4_layout(const ByteSource& source) {
    Mp4Layout layout;
    layout.file_size = source.size;
    const std::uint64_t size = source.size;
    std::optional<VideoTrack> track;
    bool have_moov = false;
    // The last fragment header read, waiting for its data. Other whole boxes in between leave it
    // in place.
    std::optional<Fragment> pending;
    std::uint64_t fragment_frames = 0, fragment_duration = 0;

    const auto read_body = [&](std::uint64_t at, std::uint64_t n) -> std::optional<Bytes> {
        // Allocates n bytes at once, so callers compare n with the header limits first.
        Bytes body(static_cast<std::size_t>(n));
        if (n > 0 && !source.read(at, body.data(), body.size())) return std::nullopt;
        return body;
    };

    std::uint64_t at = 0;
    while (at < size) {
        unsigned char head[16];
        if (size - at < 8 || !source.read(at, head, 8)) {
            layout.cut = true;
            break;
        }
        std::uint64_t box = be32(head);
        std::uint64_t header = 8;
        if (box == 1) {
            if (size - at < 16 || !source.read(at + 8, head + 8, 8)) {
                layout.cut = true;
                break;
            }
            box = be64(head + 8);
            header = 16;
        } else if (box == 0) {
            box = size - at;
        }
        const std::string_view type(reinterpret_cast<const char*>(head + 4), 4);
        if (box < header) {
            // Bytes that are no box: whatever a death left there.
            layout.cut = true;
            break;
        }
        // Compared with the bytes left, since at + box could wrap for a 64-bit size.
        const bool whole = box <= size - at;
        if (type == "moov") {
            if (!whole) {
                if (!have_moov) return std::unexpected("the movie header is cut short");
                layout.cut = true;
                break;
            }
            if (box - header > kMaxMovieHeader) return std::unexpected("the movie header is too large");
            auto body = read_body(at + header, box - header);
            if (!body) return std::unexpected("the movie header cannot be read");
            // The track holds plain numbers, so the header's bytes can go once it is parsed.
            track = movie_video_track(Span{body->data(), body->size()});
            if (!track) return std::unexpected("no video track");
            have_moov = true;
        } else if (type == "moof") {
            if (!have_moov) return std::unexpected("a fragment before the movie header");
            layout.fragmented = true;
            pending.reset(); // a fragment header with no data after it holds nothing
            if (!whole || box - header > kMaxFragmentHeader) {
                layout.cut = true;
                break;
            }
            auto body = read_body(at + header, box - header);
            // `track` is set whenever have_moov is, which the test above guarantees.
            if (body) pending = read_fragment(std::move(*body), at, size, *track);
            if (!pending) {
                layout.cut = true;
                break;
            }
        } else if (type == "mdat" && pending) {
            if (!whole) {
                // These frames stay out of `frames` and `duration`, which count whole fragments
                // only.
                layout.frames_of_cut_fragment = pending->whole_before(size);
                layout.cut = true;
                break;
            }
            fragment_frames += pending->frames;
            fragment_duration += pending->duration;
            layout.largest_fragment = std::max(layout.largest_fragment, pending->frames);
            // Moves only past a complete fragment, so in a fragmented file the bytes before it end
            // on a fragment's last data byte.
            layout.whole_end = at + box;
            // Keeps a second data box from counting the same frames again.
            pending.reset();
        } else if (!whole) {
            layout.cut = true;
            break;
        }
        at += box;
    }
    // The file ended after a fragment header whose data never came.
    if (pending) layout.cut = true;
    if (!have_moov) return std::unexpected("no movie header");
    layout.frames = track->samples + fragment_frames;
    layout.duration = track->duration + fragment_duration;
    layout.timescale = track->timescale;
    // In a regular file this is the file's size after a full walk, or the start of the box where
    // the walk stopped.
    if (!layout.fragmented) layout.whole_end = at;
    return layout;
}

std::expected<Mp4Layout, std::string> read_mp4_layout(const fs::path& file) {
    base::Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0)
        return std::unexpected(std::error_code(errno, std::generic_category()).message());
    ByteSource source;
    source.size = static_cast<std::uint64_t>(st.st_size);
    const int raw = fd.get();
    // Holds only the descriptor's number, so `fd` must stay open for as long as the source is
    // used; here both last until the return.
    source.read = [raw](std::uint64_t at, void* out, std::size_t n) {
        auto* p = static_cast<unsigned char*>(out);
        while (n > 0) {
            const ssize_t got = ::pread(raw, p, n, static_cast<off_t>(at));
            if (got < 0 && errno == EINTR) continue;
            // pread() may deliver less than asked, so the loop continues from where it stopped; 0
            // means the file ended before n bytes, which counts as a failed read.
            if (got <= 0) return false;
            p += got;
            at += static_cast<std::uint64_t>(got);
            n -= static_cast<std::size_t>(got);
        }
        return true;
    };
    return read_mp4_layout(source);
}

} // namespace quorvane::infrastructure::ffmpeg
