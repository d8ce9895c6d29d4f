#pragma once
// Where an MP4 file stops being whole, read from its own boxes rather than
// from a demuxer's listing.
//
// A capture is a fragmented MP4: "ftyp", an empty "moov", then one
// "moof" + "mdat" pair per key frame, and "mfra" when ffmpeg finished it.
// A power loss or a kill cuts it anywhere: inside the data of its last
// fragment, inside that fragment's header (which ffprobe and ffmpeg then
// refuse outright, for the whole file), or right at a fragment's end. The
// layout says how many video frames the complete fragments hold, where the
// last of them ends, and which whole frames a fragment cut in its data still
// has, so that the copy made of it keeps every frame that was written whole.
//
// The reader trusts nothing in the file: every size is checked against the
// file's length and the box it lies in, a header box is read only up to a
// bound, and a file that is no MP4 is an error, never a crash or a guess.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>

namespace quorvane::infrastructure::ffmpeg {

// Reads `n` bytes at `at` into `out`; false when they are not all there.
struct ByteSource {
    std::uint64_t size = 0;
    std::function<bool(std::uint64_t at, void* out, std::size_t n)> read;
};

struct Mp4Layout {
    // Movie fragments at its top level: a capture's file, not yet indexed.
    bool fragmented = false;
    // Something incomplete follows the last whole fragment (a cut fragment,
    // a cut "mfra", bytes that are no box). A file that ends right after a
    // complete fragment, as a killed ffmpeg leaves it, is not cut.
    bool cut = false;
    std::uint64_t file_size = 0;
    // The end of the last complete "moof" + "mdat" pair (fragmented files).
    std::uint64_t whole_end = 0;
    // Video frames of the header's sample table and of the complete
    // fragments, and their length in the track's time scale.
    std::uint64_t frames = 0;
    std::uint64_t duration = 0;
    std::uint32_t timescale = 0;
    // Frames of a fragment whose header is whole but whose data is cut, each
    // of them whole in the file (those before the cut).
    std::uint64_t frames_of_cut_fragment = 0;
    // The most video frames one fragment holds: the tolerance of a copy.
    std::uint64_t largest_fragment = 0;

    double seconds() const { return timescale ? static_cast<double>(duration) / timescale : 0.0; }
};

// The layout of the first video track ("vide" handler) of the MP4 in
// `source`; an error for something that is no MP4 (no "moov" before the
// media, no video track, a header box that is malformed or too large).
std::expected<Mp4Layout, std::string> read_mp4_layout(const ByteSource& source);
std::expected<Mp4Layout, std::string> read_mp4_layout(const std::filesystem::path& file);

} // namespace quorvane::infrastructure::ffmpeg
