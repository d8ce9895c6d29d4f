// What checking an update package costs in memory: the pre-hashed check the
// updater makes (hashed back through the staged file's descriptor, 64 KiB at
// a time), beside a reference measured in the same run, the same package held
// whole in memory, as a check of minisign's legacy form needs it.
//
//   updater_bench [MiB]        (default 512)
//
// Peak figures are the process's high-water mark (VmHWM), reset before each
// step through /proc/self/clear_refs, less the resident size just before it.

#include "fixtures/minisign_signer.hpp"
#include "infrastructure/updater/minisign.hpp"
#include "infrastructure/updater/replace_file.hpp"
#include "support/temp_dir.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace upd = quorvane::infrastructure::updater;

namespace {

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM"); -1 when absent.
long status_kib(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + key.size());
    return -1;
}

bool reset_peak() {
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    return static_cast<bool>(out.flush());
}

struct Step {
    double peak_mib = 0;
    double seconds = 0;
    bool ok = false;
};

template <class F>
Step measure(F&& step) {
    const bool reset = reset_peak();
    const long before = status_kib("VmRSS");
    const auto begin = std::chrono::steady_clock::now();
    Step out;
    out.ok = step() && reset;
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    out.peak_mib = (status_kib("VmHWM") - before) / 1024.0;
    return out;
}

} // namespace

int main(int argc, char** argv) {
    const long mib = argc > 1 ? std::max(1L, std::atol(argv[1])) : 512;
    quorvane::testing::TempDir dir{"quorvane-updater-bench-"};
    const auto exe = dir.path() / "quorvane";
    std::ofstream(exe) << "old";

    // Written the way a download writes it, then signed the way a release is.
    auto staged = upd::StagedFile::create_beside(exe);
    if (!staged) {
        std::fprintf(stderr, "%s\n", staged.error().c_str());
        return 1;
    }
    std::string piece(64 * 1024, '\0');
    for (std::size_t i = 0; i < piece.size(); ++i) piece[i] = static_cast<char>(i * 131 + 7);
    for (long i = 0; i < mib * 16; ++i) {
        piece[0] = static_cast<char>(i);
        if (auto w = staged->write(piece); !w) {
            std::fprintf(stderr, "%s\n", w.error().c_str());
            return 1;
        }
    }
    const auto content_hash = upd::hash_file(staged->path());
    if (!content_hash) return 1;
    quorvane::testing::MinisignSigner signer;
    const std::string hash_bytes(content_hash->begin(), content_hash->end());
    const std::string good = signer.raw_signature(hash_bytes);
    const std::string comment = quorvane::testing::MinisignSigner::release_comment("1.1.0");
    auto signature = upd::parse_signature(quorvane::testing::MinisignSigner::signature_file_base64(
        "ED", signer.key_id(), good, comment, signer.raw_signature(good + comment)));
    auto key = upd::parse_public_key(signer.public_key_base64());
    if (!signature || !key) return 1;

    const Step checked = measure([&] {
        auto sealed = staged->seal();
        return sealed && upd::verify_hash(*key, *signature, *sealed).has_value();
    });
    const Step held = measure([&] {
        std::ifstream in(staged->path(), std::ios::binary);
        const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return whole.size() == static_cast<std::size_t>(mib) << 20;
    });

    std::printf("package of %ld MiB\n", mib);
    std::printf("  pre-hashed check through the descriptor: peak +%.1f MiB, %.2f s%s\n", checked.peak_mib,
                checked.seconds, checked.ok ? "" : " (FAILED)");
    std::printf("  reference, the package held whole:        peak +%.1f MiB, %.2f s%s\n", held.peak_mib, held.seconds,
                held.ok ? "" : " (FAILED)");
    return checked.ok && held.ok ? 0 : 1;
}
