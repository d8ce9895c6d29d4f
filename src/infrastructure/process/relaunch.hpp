#pragma once
// Starting the program anew: its own executable, by the path it was started
// from (even after an update replaced the file), with its own arguments.

#include <expected>
#include <filesystem>
#include <string>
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
// environment inherited, and returns once it runs; the text says why it
// could not be started.
std::expected<void, std::string> launch(const std::filesystem::path& executable,
                                        const std::vector<std::string>& arguments);

} // namespace quorvane::infrastructure::process
