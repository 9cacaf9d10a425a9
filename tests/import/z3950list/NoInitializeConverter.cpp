// A module with "translate" but without "initialize": the program must unload it.
extern "C" __attribute__((visibility("default"))) long translate(const char *, long, char *, long)
{
    return -1;
}
