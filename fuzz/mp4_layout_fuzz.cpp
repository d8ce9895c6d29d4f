// Where a capture stops being whole, read from arbitrary bytes: the reader
// must give a layout or an error, never crash or read outside the file, and
// what it gives must stay inside the file and come back the same.

#include "infrastructure/ffmpeg/mp4_layout.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quorvane::infrastructure::ffmpeg::ByteSource source;
    source.size = size;
    source.read = [data, size](std::uint64_t at, void* out, std::size_t n) {
        if (at > size || n > size - at) std::abort(); // the reader asks only inside the file
        std::memcpy(out, data + at, n);
        return true;
    };
    const auto first = quorvane::infrastructure::ffmpeg::read_mp4_layout(source);
    const auto again = quorvane::infrastructure::ffmpeg::read_mp4_layout(source);
    if (first.has_value() != again.has_value()) std::abort();
    if (first && (first->whole_end > size || first->frames != again->frames || first->cut != again->cut ||
                  first->frames_of_cut_fragment != again->frames_of_cut_fragment))
        std::abort();
    return 0;
}
