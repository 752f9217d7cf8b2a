#include "platform/runtime.h"

int main(int argc, char** argv) {
    return platform::Runtime::Run(argc, argv, [] { return platform::Runtime::Keep(); });
}
