#pragma once

#include <QString>

#include <cstdint>

// The local collection: a set of record numbers kept in a bitmap file "N.KOL" in the working
// folder, 32-byte blocks of 256 numbers each, least significant bit first (number n is bit
// (n mod 256) mod 8 of byte (n mod 256) div 8 of block n div 256). The file grows to the block of
// the largest number ever added and is deleted when the store goes. Several clients may share a
// working folder: each creates a file of its own, exclusively, taking the next free N.
// Number 0 means "none" in every operation.
class LMcollection
{
public:
    static constexpr int kBlockBytes = 32;
    static constexpr int kBlockNumbers = kBlockBytes * 8;
    // The largest number the file takes (a 16 MB file). Record numbers come from the server; a
    // larger one would make a file of hundreds of megabytes whose walks read it block by block.
    static constexpr std::uint32_t kLargestNumber = (1u << 27) - 1;

    // Creates "N.KOL" in the folder; false (with errorString()) when no file could be made.
    bool create(const QString &folder);
    ~LMcollection();
    bool isOpen() const { return m_fd >= 0; }
    const QString &fileName() const { return m_name; }
    const QString &errorString() const { return m_error; }

    // False when the file could not be written, or for a number above kLargestNumber (errorString()
    // says why).
    bool add(std::uint32_t n);
    bool remove(std::uint32_t n);
    bool contains(std::uint32_t n) const;
    std::uint32_t first() const;
    std::uint32_t last() const;
    std::uint32_t next(std::uint32_t n) const;
    std::uint32_t previous(std::uint32_t n) const;
    std::uint64_t count() const;
    bool isEmpty() const { return first() == 0; }
    bool clear();
    // Closes and deletes the file.
    void discard();

    // The next free N in a folder: one more than the largest N of its "N.KOL" files.
    static int nextNumber(const QString &folder);

private:
    using Block = std::uint8_t[kBlockBytes];
    std::int64_t blockCount() const;
    bool readBlock(std::int64_t index, Block &block) const;
    bool writeBlock(std::int64_t index, const Block &block);
    // The lowest and highest set bit of a block at or above / below a bit; -1 when none.
    static int lowestFrom(const Block &block, int bit);
    static int highestUpTo(const Block &block, int bit);

    bool resizeTo(std::int64_t blocks);

    int m_fd = -1;
    QString m_name;
    std::int64_t m_blocks = 0;
    // The block read last: a walk reads each block once, not once a number.
    mutable std::int64_t m_cachedIndex = -1;
    mutable Block m_cached{};
    QString m_error;
};
