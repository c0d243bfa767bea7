// check_signed FILE VERSION PUBLIC_KEY: the update's own check of a program file (the one
// the update runs on a download), for test scripts. Exit code 0 when FILE is signed for
// VERSION with PUBLIC_KEY (64 hexadecimal digits), 1 when it is not, 2 on wrong use.
#include "app/signature.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: check_signed FILE VERSION PUBLIC_KEY\n");
        return 2;
    }
    // The file's name as a string: a bare char* would take the overload for a handle.
    const bool passes =
        IsSignedFor(std::string(argv[1]), std::strtoll(argv[2], nullptr, 10), argv[3]);
    std::printf("%s\n", passes ? "signed" : "not signed");
    return passes ? 0 : 1;
}
