// Feeds arbitrary bytes, as a gzip body an HTTPS catalogue or the update service sends, to the
// unpacking, with a limit. It must agree with zlib's own reading of the same bytes up to the limit
// and never give more than the limit.
#include "FuzzSupport.h"

#include "net/HttpGet.h"

#include <zlib.h>

using FuzzSupport::require;

namespace {

constexpr qint64 kLimit = 1 << 20;

// zlib's reading: the whole stream, or none when it is broken or passes the limit.
std::optional<QByteArray> reference(const QByteArray &packed)
{
    z_stream stream{};
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return std::nullopt;
    QByteArray out(kLimit + 1, Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.constData()));
    stream.avail_in = uInt(packed.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    const int status = inflate(&stream, Z_FINISH);
    const qsizetype produced = out.size() - qsizetype(stream.avail_out);
    inflateEnd(&stream);
    if (status != Z_STREAM_END || produced > kLimit)
        return std::nullopt;
    out.truncate(produced);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray packed(reinterpret_cast<const char *>(data), qsizetype(size));
    bool tooLarge = false;
    const std::optional<QByteArray> unpacked = Gunzip(packed, kLimit, &tooLarge);
    if (unpacked)
        require(unpacked->size() <= kLimit && !tooLarge);
    require(unpacked == reference(packed));
    return 0;
}
