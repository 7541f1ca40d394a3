#include <cstdio>

// The entry point moves here once the application frame exists.
int main(int argc, char** argv)
{
    (void)argc;
    (void)argv;
    std::fprintf(stderr, "demo: the application frame is not built yet\n");
    return 0;
}
