#include "browse/links/StructureBuilder.h"

#include "session/catalogue/vesk_files.h"

#include "net/Answers.h"
#include "net/TVeskClient.h"

#include <QSet>

#include <memory>

namespace {

constexpr int kStructureIndex = 21;
constexpr int kRecordIndex = 1;
constexpr int kOneRecord = 1;   // mode: the entry of the record itself
constexpr int kChildren = 2;    // mode: the entries of the records below it
constexpr int kDisplayLine = 7; // of both indexes
constexpr int kParentLine = 3;
constexpr int kChildLine = 2;

QString lineOf(const TVeskRecord &entry, int number)
{
    return number <= entry.count ? entry.line(number) : QString();
}

bool allDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (!c.isDigit())
            return false;
    return true;
}

} // namespace

StructureBuilder::StructureBuilder(TVeskClient &client, RecordNumbers numbers, qint32 treeFormat)
    : m_client(client), m_numbers(std::move(numbers)), m_treeFormat(treeFormat)
{
}

StructureBuilder::StructureBuilder(vesk_files &catalogue)
    : StructureBuilder(*catalogue.client(), catalogue.numbers(), catalogue.formatIdByType(QStringLiteral("drzewo")))
{
}

bool StructureBuilder::isNoParent(const QString &parent)
{
    return parent == QStringLiteral("         0") || parent == QString(10, u' ');
}

QString StructureBuilder::keyOf(const QString &record) const
{
    switch (m_numbers.type()) {
    case DatabaseType::Vesk1:
        return m_numbers.indexForm(record.trimmed());
    case DatabaseType::Vesk2:
        // A display form is a letter and decimal digits; a key is a letter and a base-75 code,
        // padded with blanks or holding characters other than digits.
        if (allDigits(record.mid(1)))
            return m_numbers.indexForm(record);
        return record;
    case DatabaseType::Vesk3:
        break;
    }
    return record.trimmed();
}

StructureBuild StructureBuilder::build(const QString &record, qint32 format) const
{
    if (format == 0)
        return byClimbing(record);
    const int index = m_numbers.type() == DatabaseType::Vesk1 ? kRecordIndex : kStructureIndex;
    const std::unique_ptr<TVeskRecord> entry = m_client.GetFirstEntry(index, format, kOneRecord, keyOf(record));
    if (!entry) {
        StructureBuild none;
        none.error = inconsistency();
        return none;
    }
    return fromText(lineOf(*entry, kDisplayLine), record);
}

StructureBuild StructureBuilder::fromText(const QString &text, const QString &record) const
{
    StructureBuild built;
    built.tree = StructureTree::parse(text);
    for (int i = 0; i < built.tree.size(); ++i)
        built.tree.setValue(i, m_numbers.keyToNumber(keyOf(built.tree.node(i).number)));
    built.selected = built.tree.find(m_numbers.displayForm(keyOf(record)));
    return built;
}

StructureBuild StructureBuilder::byClimbing(const QString &record) const
{
    StructureBuild built;
    const auto entryOf = [this](const QString &key, qint32 selector, int mode) {
        return m_client.GetFirstEntry(kRecordIndex, selector, mode, key);
    };

    // Up to the top: each record's entry names its parent in line 3. A record met again means the
    // parents go round; the climb stops at the last record not yet seen.
    QString top;
    QString climbing = keyOf(record);
    QSet<QString> climbed{climbing};
    for (;;) {
        const std::unique_ptr<TVeskRecord> entry = entryOf(climbing, 0, kOneRecord);
        if (!entry) {
            built.error = inconsistency();
            if (top.isEmpty())
                return built; // not even the record itself
            break;            // the top is the last record whose entry was there
        }
        top = climbing;
        const QString parent = lineOf(*entry, kParentLine);
        if (isNoParent(parent))
            break;
        const QString parentKey = keyOf(parent);
        if (climbed.contains(parentKey)) {
            built.error = inconsistency();
            break;
        }
        climbed.insert(parentKey);
        climbing = parentKey;
    }

    const std::unique_ptr<TVeskRecord> topEntry = entryOf(top, m_treeFormat, kOneRecord);
    if (!topEntry) {
        built.error = inconsistency();
        return built;
    }
    StructureTree &tree = built.tree;
    tree.add(-1, StructureTree::shortCaption(lineOf(*topEntry, kDisplayLine)), m_numbers.displayForm(top),
             m_numbers.keyToNumber(top));

    // Down again, depth first: the children of a node are read when the node is reached, and a
    // node's subtree is finished before its next sibling. A record already in the tree is not
    // added again.
    QSet<QString> placed{top};
    struct Pending {
        QString key;
        int parent;
    };
    std::vector<Pending> stack{{top, 0}};
    while (!stack.empty()) {
        const Pending at = stack.back();
        stack.pop_back();
        std::vector<Pending> children;
        std::unique_ptr<TVeskRecord> child = entryOf(at.key, m_treeFormat, kChildren);
        while (child) {
            const QString childKey = keyOf(lineOf(*child, kChildLine));
            if (placed.contains(childKey)) {
                built.error = inconsistency();
            } else {
                placed.insert(childKey);
                const int node = tree.add(at.parent, StructureTree::shortCaption(lineOf(*child, kDisplayLine)),
                                          m_numbers.displayForm(childKey), m_numbers.keyToNumber(childKey));
                children.push_back({childKey, node});
            }
            const QString entryKey = lineOf(*child, 1);
            std::unique_ptr<TVeskRecord> next =
                m_client.GetNextEntry(kRecordIndex, m_treeFormat, kChildren, entryKey, at.key);
            if (next && lineOf(*next, 1) == entryKey)
                break; // a server that repeats an entry has nothing more to give
            child = std::move(next);
        }
        // The first child is walked first.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back(*it);
    }
    built.selected = tree.find(m_numbers.displayForm(keyOf(record)));
    return built;
}
