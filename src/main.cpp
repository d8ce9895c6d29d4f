#include "lib/run.hpp"

int main() {
    quorvane::lib::run();
    return 0;
}
