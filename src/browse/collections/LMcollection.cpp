/*
 * Keeps a set of record numbers as a bitmap file, one bit per number, read and written a 32-byte
 * block at a time through a POSIX file descriptor. create() has to come first: it picks a free
 * file number and opens the file exclusively, and until then the lookups find nothing and the
 * changes report false. readBlock and writeBlock share a one-block cache, so walks that read
 * blocks in order (next, previous, count) touch the file once per block. resizeTo keeps m_blocks
 * equal to the file's length in blocks, and discard() closes and deletes the file.
 */
#include "browse/collections/LMcollection.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QThread>

#include <bit>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

LMcollection::~LMcollection()
{
    discard();
}

// Only the part of a name before its first dot counts: "12.KOL" gives 12, "x.KOL" is skipped, and
// an empty folder gives 1.
int LMcollection::nextNumber(const QString &folder)
{
    int largest = 0;
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.KOL"), QStringLiteral("*.kol")}, QDir::Files);
    for (const QString &name : names) {
        bool ok = false;
        const int number = name.section(u'.', 0, 0).toInt(&ok);
        if (ok)
            largest = std::max(largest, number);
    }
    return largest + 1;
}

bool LMcollection::create(const QString &folder)
{
    // Any file this store already had is deleted first, so a store owns at most one file at a
    // time.
    discard();
    // Stores of this program choose their numbers one at a time.
    static QMutex choosing;
    // The lock is held through the whole search, sleeps included, so two stores of one process
    // never race for the same number.
    const QMutexLocker locked(&choosing);
    // Another client may take the same N between the look and the creation: the file is made
    // exclusively, and a taken N moves on to the next. A folder that refuses files is tried four
    // times, half a second apart.
    constexpr int kAttempts = 4;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        m_error.clear();
        int number = nextNumber(folder);
        // Up to 1000 numbers are tried upward from the guess. EEXIST moves on to the next number,
        // and any other error ends this attempt.
        for (int taken = 0; taken < 1000; ++taken, ++number) {
            const QString name = QDir(folder).filePath(QString::number(number) + QStringLiteral(".KOL"));
            // O_EXCL makes the open fail with EEXIST when the file already exists, even when
            // another client made it a moment ago.
            const int fd = ::open(QFile::encodeName(name).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd < 0) {
                if (errno == EEXIST)
                    continue;
                m_error = QString::fromLocal8Bit(std::strerror(errno)) + QStringLiteral(": ") + name;
                break;
            }
            m_fd = fd;
            m_name = name;
            m_blocks = 0;
            m_cachedIndex = -1;
            m_error.clear();
            return true;
        }
        // This is reached with an empty message only after 1000 numbers were all taken and no
        // other error occurred.
        if (m_error.isEmpty())
            m_error = QStringLiteral("Brak wolnego numeru pliku kolekcji w ") + folder;
        // There is no sleep after the last attempt.
        if (attempt + 1 < kAttempts)
            QThread::msleep(500);
    }
    return false;
}

void LMcollection::discard()
{
    if (m_fd < 0)
        return;
    ::close(m_fd);
    m_fd = -1;
    // The file goes with the store, so the collection does not outlive it.
    QFile::remove(m_name);
    m_name.clear();
    m_blocks = 0;
    m_cachedIndex = -1;
}

std::int64_t LMcollection::blockCount() const
{
    return m_blocks;
}

bool LMcollection::readBlock(std::int64_t index, Block &block) const
{
    // An index outside the file yields a zeroed block as well as false, so callers that ignore the
    // result see an empty block.
    if (m_fd < 0 || index < 0 || index >= m_blocks) {
        std::memset(block, 0, kBlockBytes);
        return false;
    }
    if (index != m_cachedIndex) {
        // A short or failed read forgets the cache, so a bad block is never served from it later.
        if (::pread(m_fd, m_cached, kBlockBytes, off_t(index * kBlockBytes)) != kBlockBytes) {
            m_cachedIndex = -1;
            std::memset(block, 0, kBlockBytes);
            return false;
        }
        m_cachedIndex = index;
    }
    std::memcpy(block, m_cached, kBlockBytes);
    return true;
}

bool LMcollection::writeBlock(std::int64_t index, const Block &block)
{
    // Written through at once: the file is the collection, for this client and for anyone who
    // reads it.
    if (::pwrite(m_fd, block, kBlockBytes, off_t(index * kBlockBytes)) != kBlockBytes) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        m_cachedIndex = -1;
        return false;
    }
    // The cache now holds what the file holds, so reading this block next needs no pread.
    std::memcpy(m_cached, block, kBlockBytes);
    m_cachedIndex = index;
    return true;
}

bool LMcollection::resizeTo(std::int64_t blocks)
{
    // ftruncate fills grown space with zero bytes, so new blocks are empty, and shrinking drops
    // every number above the new end.
    if (::ftruncate(m_fd, off_t(blocks * kBlockBytes)) != 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    m_blocks = blocks;
    // A cached block past the new end is forgotten.
    if (m_cachedIndex >= blocks)
        m_cachedIndex = -1;
    return true;
}

bool LMcollection::add(std::uint32_t n)
{
    if (n == 0 || m_fd < 0)
        return false;
    if (n > kLargestNumber) {
        m_error = QStringLiteral("Numer rekordu %1 jest za duży dla kolekcji lokalnej (najwyżej %2)").arg(n).arg(kLargestNumber);
        return false;
    }
    // For example, n = 1000 gives block 3 (1000 / 256) and bit 232, which is bit 0 of byte 29.
    const std::int64_t index = n / kBlockNumbers;
    // Empty blocks up to the number's own.
    if (index >= m_blocks && !resizeTo(index + 1))
        return false;
    Block block;
    // A failed read leaves the block zeroed, which is right for a block that resizeTo has just
    // added.
    readBlock(index, block);
    const int bit = int(n % kBlockNumbers);
    block[bit / 8] = std::uint8_t(block[bit / 8] | (1u << (bit % 8)));
    return writeBlock(index, block);
}

bool LMcollection::remove(std::uint32_t n)
{
    if (n == 0 || m_fd < 0)
        return false;
    const std::int64_t index = n / kBlockNumbers;
    Block block;
    // For example, removing 5000 from a one-block file clears nothing and returns true.
    if (!readBlock(index, block))
        return true; // beyond the file: nothing to clear, and the file stays as it is
    const int bit = int(n % kBlockNumbers);
    block[bit / 8] = std::uint8_t(block[bit / 8] & ~(1u << (bit % 8)));
    return writeBlock(index, block);
}

bool LMcollection::contains(std::uint32_t n) const
{
    if (n == 0)
        return false;
    Block block;
    if (!readBlock(n / kBlockNumbers, block))
        return false;
    const int bit = int(n % kBlockNumbers);
    return (block[bit / 8] >> (bit % 8)) & 1u;
}

int LMcollection::lowestFrom(const Block &block, int bit)
{
    for (int b = bit; b < kBlockNumbers; ++b) {
        const std::uint8_t byte = block[b / 8];
        if (byte == 0) {
            // This moves b to the byte's last bit, so ++b lands on the first bit of the next byte.
            b = (b / 8) * 8 + 7; // the whole byte is empty
            continue;
        }
        if ((byte >> (b % 8)) & 1u)
            return b;
    }
    return -1;
}

int LMcollection::highestUpTo(const Block &block, int bit)
{
    for (int b = bit; b >= 0; --b) {
        const std::uint8_t byte = block[b / 8];
        if (byte == 0) {
            // This moves b to the byte's first bit, so --b lands on the last bit of the previous
            // byte.
            b = (b / 8) * 8; // the whole byte is empty
            continue;
        }
        if ((byte >> (b % 8)) & 1u)
            return b;
    }
    return -1;
}

std::uint32_t LMcollection::next(std::uint32_t n) const
{
    const std::int64_t blocks = blockCount();
    // The sum is computed in 64 bits, so n = UINT32_MAX does not wrap to 0. For example, n = 255
    // starts at block 1, bit 0, and every later block starts at bit 0.
    std::int64_t index = (std::int64_t(n) + 1) / kBlockNumbers;
    int bit = int((std::int64_t(n) + 1) % kBlockNumbers);
    Block block;
    for (; index < blocks; ++index, bit = 0) {
        readBlock(index, block);
        const int found = lowestFrom(block, bit);
        if (found >= 0)
            return std::uint32_t(index * kBlockNumbers + found);
    }
    return 0;
}

std::uint32_t LMcollection::previous(std::uint32_t n) const
{
    // There is nothing below 1, since 0 means none.
    if (n <= 1)
        return 0;
    const std::int64_t blocks = blockCount();
    std::int64_t index = std::int64_t(n - 1) / kBlockNumbers;
    int bit = int((n - 1) % kBlockNumbers);
    // A start beyond the file is pulled back to the last bit of the last block.
    if (index >= blocks) {
        index = blocks - 1;
        bit = kBlockNumbers - 1;
    }
    Block block;
    for (; index >= 0; --index, bit = kBlockNumbers - 1) {
        readBlock(index, block);
        const int found = highestUpTo(block, bit);
        // Bit 0 of block 0 is number 0, which means none, so it is never returned.
        if (found > 0 || (found == 0 && index > 0))
            return std::uint32_t(index * kBlockNumbers + found);
    }
    return 0;
}

std::uint32_t LMcollection::first() const
{
    return next(0);
}

std::uint32_t LMcollection::last() const
{
    // blockCount() * 256 is one above the highest number the file can hold. For example, 2 blocks
    // give previous(512), which starts at 511, and 0 blocks give previous(0), which is 0.
    return previous(std::uint32_t(std::min<std::int64_t>(blockCount() * kBlockNumbers, UINT32_MAX)));
}

std::uint64_t LMcollection::count() const
{
    std::uint64_t total = 0;
    const std::int64_t blocks = blockCount();
    Block block;
    for (std::int64_t index = 0; index < blocks; ++index) {
        readBlock(index, block);
        for (const std::uint8_t byte : block)
            total += std::uint64_t(std::popcount(byte));
    }
    return total;
}

bool LMcollection::clear()
{
    // Truncating the file to zero blocks removes every number. The result is false when no file is
    // open.
    return m_fd >= 0 && resizeTo(0);
}
