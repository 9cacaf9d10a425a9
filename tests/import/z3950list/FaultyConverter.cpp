// A converter plug-in that misbehaves on purpose, in the way its section's name says, for the
// tests of the program's side of the converter interface.
#include "katalog/converter_plugin.h"

#include <cstring>
#include <string>

namespace {
std::string mode;
katalog_converter_error_fn report = nullptr;
void *reportContext = nullptr;
} // namespace

extern "C" __attribute__((visibility("default"))) int initialize(const char *, const char *section,
                                                                 katalog_converter_error_fn onError, void *context)
{
    report = onError;
    reportContext = context;
    mode = section;
    if (mode == "KONWERTER_NIE_STARTUJE") {
        report(reportContext, "brak licencji na konwersję");
        return 7;
    }
    return 0;
}

extern "C" __attribute__((visibility("default"))) long translate(const char *source, long sourceLength, char *target,
                                                                long capacity)
{
    if (mode == "KONWERTER_ODMAWIA") {
        report(reportContext, "nieznany format rekordu");
        return -1;
    }
    if (mode == "KONWERTER_ZERO")
        return 0;
    if (mode == "KONWERTER_UJEMNY")
        return -5;
    if (mode == "KONWERTER_OLBRZYM")
        return 5L * 1024 * 1024;
    if (mode == "KONWERTER_ZAWSZE_WIECEJ")
        return capacity + 1;
    if (mode == "KONWERTER_ZA_BUFOR") {
        std::memset(target, 'x', size_t(capacity) + 1);
        return capacity;
    }
    // KONWERTER_TROJE: the record three times, with a message on the way; the first buffer is
    // too small for a large record.
    const long length = 3 * sourceLength;
    report(reportContext, "potrojono");
    if (length > capacity)
        return length;
    for (int i = 0; i < 3; ++i)
        std::memcpy(target + i * sourceLength, source, size_t(sourceLength));
    return length;
}
