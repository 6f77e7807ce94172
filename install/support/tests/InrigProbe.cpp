// Records its arguments, one a line, in the file $INRIG_PROBE_OUT and exits
// with the code $INRIG_PROBE_EXIT (0 when unset).
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    const char* out = std::getenv("INRIG_PROBE_OUT");
    if (out == nullptr)
        return 99;
    std::FILE* f = std::fopen(out, "w");
    if (f == nullptr)
        return 98;
    for (int i = 0; i < argc; ++i)
        std::fprintf(f, "%s\n", argv[i]);
    std::fclose(f);
    const char* code = std::getenv("INRIG_PROBE_EXIT");
    return code ? std::atoi(code) : 0;
}
