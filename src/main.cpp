/*
 * Tunes the allocator before anything else runs, then runs the program.
 */
#include "base/allocator.hpp"
#include "lib/run.hpp"

int main() {
    quorvane::base::tune_allocator();
    quorvane::lib::run();
    return 0;
}
