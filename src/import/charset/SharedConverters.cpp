/*
 * Holds the client's process-wide converters as function-local statics and hands out the
 * replaceable record-source converter under a mutex. shared() wraps static instances in non-owning
 * shared_ptrs, so callers can treat them and freshly allocated converters alike.
 */
#include "import/charset/SharedConverters.h"

#include <QMutex>

namespace {

// The no-op deleter means the pointer never frees instance; this holds up only because every
// caller here passes a static that outlives all holders.
template <typename T> std::shared_ptr<const T> shared(const T &instance)
{
    return std::shared_ptr<const T>(&instance, [](const T *) {});
}

// current is read and replaced only while mutex is held.
struct RecordSource
{
    QMutex mutex;
    std::shared_ptr<const converter> current;
};

RecordSource &recordSource()
{
    // The source starts out as the shared ala_win, and set_record_source ignores null, so
    // record_source() never returns null.
    static RecordSource source{{}, shared<converter>(SharedConverters::ala_to_windows())};
    return source;
}

} // namespace

namespace SharedConverters {

const converter &upper_case()
{
    static const converter instance(converter::UpperCase);
    return instance;
}

const converter &lower_case()
{
    static const converter instance(converter::LowerCase);
    return instance;
}

const converter &sort_key()
{
    static const converter instance(converter::SortKey);
    return instance;
}

const utf_win &utf8_to_windows()
{
    static const utf_win instance;
    return instance;
}

const win_utf &windows_to_utf8()
{
    static const win_utf instance;
    return instance;
}

const utf_veskwin &utf8_to_escaped()
{
    static const utf_veskwin instance;
    return instance;
}

const ala_win &ala_to_windows()
{
    static const ala_win instance;
    return instance;
}

const win_ala &windows_to_ala()
{
    static const win_ala instance;
    return instance;
}

std::shared_ptr<const converter> record_source()
{
    RecordSource &source = recordSource();
    QMutexLocker lock(&source.mutex);
    // The copy is taken under the lock, so a caller's converter stays alive even if another thread
    // replaces the source afterwards.
    return source.current;
}

void set_record_source(std::shared_ptr<const converter> replacement)
{
    if (!replacement)
        return;
    RecordSource &source = recordSource();
    QMutexLocker lock(&source.mutex);
    source.current = std::move(replacement);
}

bool set_record_source_presentation(const QString &presentation)
{
    if (presentation == u"1-1")
        set_record_source(std::make_shared<const converter>(converter::Identity));
    else if (presentation == u"ALA")
        set_record_source(shared<converter>(ala_to_windows()));
    else if (presentation == u"UTF-8")
        set_record_source(shared<converter>(utf8_to_windows()));
    else
        return false;
    return true;
}

std::shared_ptr<const converter> import_converter(const QString &choice, bn_converter::ErrorCallback onError)
{
    if (choice == u"Mazovia")
        return std::make_shared<const converter>(converter::Mazovia);
    if (choice == u"Latin II")
        return std::make_shared<const converter>(converter::Cp852ToWindows);
    if (choice == u"Windows")
        return std::make_shared<const converter>(converter::Identity);
    if (choice == u"BN (?)")
        return std::make_shared<const bn_converter>(std::move(onError));
    if (choice == u"ALA")
        return shared<converter>(ala_to_windows());
    if (choice == u"UTF-8")
        return shared<converter>(utf8_to_windows());
    if (choice == u"Bohemia")
        return std::make_shared<const converter>(converter::Bohemia);
    return nullptr;
}

// Compares addresses, so only the shared instance counts; a separately constructed utf_win gives
// false.
bool is_shared_utf8(const converter &candidate)
{
    return &candidate == &utf8_to_windows();
}

} // namespace SharedConverters
