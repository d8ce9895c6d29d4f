#pragma once
// Starting the program anew: its own executable, by the path it was started
// from (even after an update replaced the file), with its own arguments.

#include <chrono>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorvane::infrastructure::process {

// The running program's executable. Read once, on the first call: call it at
// start so that a later replacement of the file does not change the answer.
const std::filesystem::path& own_executable();

// The arguments the program was started with, argv[0] first.
std::vector<std::string> own_arguments();

// Starts `executable` with `arguments` (argv[0] first) as a process of its
// own (not our child: nobody has to wait for it; in our process group and
// session, as the program was), with only the standard streams and the
// environment inherited (`environment` set or replaced for it alone), and
// returns once it runs; the text says why it could not be started.
std::expected<void, std::string> launch(const std::filesystem::path& executable,
                                        const std::vector<std::string>& arguments,
                                        const std::vector<std::pair<std::string, std::string>>& environment = {});

// A restart starts the new copy before the old one ends. The old copy names
// itself to the new one in this variable (its process id), so that the new
// copy can wait until the old one has let go of the key grab, the settings
// file, the clip store and the recording watcher.
inline constexpr const char* kReplacesVariable = "QUORVANE_REPLACES_PID";

struct PreviousCopy {
    enum class Outcome {
        Ended,      // ended within the limit (or before we looked)
        StillRuns,  // the limit passed
        Invalid,    // the variable holds no usable process id
    };
    Outcome outcome = Outcome::Ended;
    long pid = 0;
    std::string value;  // the variable's text, for Invalid
    std::chrono::milliseconds waited{0};
};

// In a program that a restart started: waits, at most `limit`, until the
// copy named by the variable has ended, then removes the variable from the
// environment so that no child or later restart sees it. Only a process that
// runs this same executable is waited for (a process id that was reused by
// another program counts as ended). None when the variable is not set.
std::optional<PreviousCopy> wait_for_previous_copy(std::chrono::milliseconds limit);

} // namespace quorvane::infrastructure::process
