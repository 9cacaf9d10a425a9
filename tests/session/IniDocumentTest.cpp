/*
 * Checks IniDocument, which parses INI text into sections and entries, answers lookups and edits
 * the text in place. The reading rows fix the lookup rules. Section and key names match regardless
 * of case, non-ASCII letters included. Lines, keys and values are trimmed. The first occurrence of
 * a key wins, and a section named twice reads as one section in file order. The writing tests show
 * that setValue, removeKey and removeSection change only the lines they concern. toText gives back
 * everything else, comments, blank lines and line ends included.
 */
#include "session/IniDocument.h"

#include "SessionTestSupport.h"

#include <gtest/gtest.h>

namespace {

// One lookup: the text parsed, the section and key asked for, and the value expected; nullopt
// means the key must not be found.
struct ReadCase {
    const char *name;
    QString text;
    QString section;
    QString key;
    std::optional<QString> value;
};

void PrintTo(const ReadCase &c, std::ostream *out)
{
    *out << c.name;
}

class IniDocumentReading : public testing::TestWithParam<ReadCase> {};

TEST_P(IniDocumentReading, FindsTheFirstOccurrence)
{
    const IniDocument document = IniDocument::fromText(GetParam().text);
    EXPECT_EQ(document.value(GetParam().section, GetParam().key), GetParam().value);
}

// Worked rows: in "the earlier part wins", [A] and [a] form one section, so k=1 comes first in
// file order and wins over k=2. A key above every header is not found under the empty name, yet
// "[]" makes an empty-named section that is found. "[B] x" is not a header, so k=v still belongs
// to A.
INSTANTIATE_TEST_SUITE_P(Lines, IniDocumentReading, testing::Values(
    ReadCase{"plain", QStringLiteral("[A]\nk=v\n"), QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("v")},
    ReadCase{"trimmed line, key and value", QStringLiteral("  [A]  \n\t k = v w \n"), QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("v w")},
    ReadCase{"section name ignores case", QStringLiteral("[Ścieżki]\nk=v\n"), QStringLiteral("ŚCIEŻKI"), QStringLiteral("k"), QStringLiteral("v")},
    ReadCase{"key ignores case", QStringLiteral("[A]\nWysokość=5\n"), QStringLiteral("a"), QStringLiteral("WYSOKOŚĆ"), QStringLiteral("5")},
    ReadCase{"first occurrence wins", QStringLiteral("[A]\nk=1\nK=2\n"), QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("1")},
    ReadCase{"a section named twice is one", QStringLiteral("[A]\nx=1\n[B]\n[a]\nk=2\n"), QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("2")},
    ReadCase{"the earlier part wins", QStringLiteral("[A]\nk=1\n[a]\nk=2\n"), QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("1")},
    ReadCase{"value keeps further equals signs", QStringLiteral("[A]\nk=a=b\n"), QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("a=b")},
    ReadCase{"empty value", QStringLiteral("[A]\nk=\n"), QStringLiteral("A"), QStringLiteral("k"), QString()},
    ReadCase{"no key before the equals sign", QStringLiteral("[A]\n=v\n"), QStringLiteral("A"), QString(), std::nullopt},
    ReadCase{"a line without equals sign is ignored", QStringLiteral("[A]\nk\nk=v\n"), QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("v")},
    ReadCase{"hash comment", QStringLiteral("[A]\n#k=1\nk=2\n"), QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("2")},
    ReadCase{"semicolon comment", QStringLiteral("[A]\n;k=1\n"), QStringLiteral("A"), QStringLiteral("k"), std::nullopt},
    ReadCase{"lines before the first section", QStringLiteral("k=1\n[A]\n"), QStringLiteral(""), QStringLiteral("k"), std::nullopt},
    ReadCase{"a bracket line with more after it is no header", QStringLiteral("[A]\n[B] x\nk=v\n"), QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("v")},
    ReadCase{"empty section name", QStringLiteral("[]\nk=v\n"), QString(), QStringLiteral("k"), QStringLiteral("v")},
    ReadCase{"CR LF line ends", QStringLiteral("[A]\r\nk=v\r\n"), QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("v")},
    ReadCase{"no line end at the end", QStringLiteral("[A]\nk=v"), QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("v")},
    ReadCase{"missing section", QStringLiteral("[A]\nk=v\n"), QStringLiteral("B"), QStringLiteral("k"), std::nullopt}));

TEST(IniDocument, ListsSectionsOnceInFileOrder)
{
    // x=1 sits before any header and adds no section. [b] repeats B and [ą] repeats Ą, so three
    // names remain, each spelled as it was first written.
    const IniDocument document = IniDocument::fromText(QStringLiteral("x=1\n[B]\n[A]\n[b]\n[Ą]\n[ą]\n"));
    EXPECT_EQ(document.sectionNames(), (QStringList{QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("Ą")}));
}

TEST(IniDocument, ListsEntriesOfEveryPartInOrder)
{
    // Both parts of A ([A] and [a]) contribute their entries in file order. The comment line is
    // skipped, the repeated key k appears twice, and an unknown section gives an empty list.
    const IniDocument document = IniDocument::fromText(QStringLiteral("[A]\nk=1\n#c\n[B]\nz=0\n[a]\nk=2\nm=3\n"));
    EXPECT_EQ(document.entries(QStringLiteral("A")),
              (QList<TIniEntry>{{QStringLiteral("k"), QStringLiteral("1")}, {QStringLiteral("k"), QStringLiteral("2")},
                                {QStringLiteral("m"), QStringLiteral("3")}}));
    EXPECT_TRUE(document.entries(QStringLiteral("C")).isEmpty());
}

// One edit: the whole text before it, the section, key and value passed to setValue, and the whole
// text expected afterwards.
struct WriteCase {
    const char *name;
    QString before;
    QString section;
    QString key;
    QString value;
    QString after;
};

void PrintTo(const WriteCase &c, std::ostream *out)
{
    *out << c.name;
}

class IniDocumentWriting : public testing::TestWithParam<WriteCase> {};

TEST_P(IniDocumentWriting, KeepsEverythingElseAsItWas)
{
    IniDocument document = IniDocument::fromText(GetParam().before);
    ASSERT_TRUE(document.setValue(GetParam().section, GetParam().key, GetParam().value));
    EXPECT_EQ(document.toText(), GetParam().after);
    // What value reads back after the write is the value given, trimmed and with line feeds turned
    // into spaces, matching the "a value stays on one line" row.
    EXPECT_EQ(document.value(GetParam().section, GetParam().key), GetParam().value.trimmed().replace(QLatin1Char('\n'), QLatin1Char(' ')));
}

// Worked rows: "Key=1" is rewritten as "Key=9", keeping the file's spelling even though "KEY" was
// asked for. A new key goes after the section's last entry and before the blank line ahead of [B].
// A new section at the end uses the file's CR LF line ends and a blank separator line. An empty
// file gets no leading blank line.
INSTANTIATE_TEST_SUITE_P(Changes, IniDocumentWriting, testing::Values(
    WriteCase{"replaces the first occurrence in the file's spelling",
              QStringLiteral("; top\n[A]\n# note\nKey=1\nkey=2\n"), QStringLiteral("a"), QStringLiteral("KEY"), QStringLiteral("9"),
              QStringLiteral("; top\n[A]\n# note\nKey=9\nkey=2\n")},
    WriteCase{"adds a key after the section's last line",
              QStringLiteral("[A]\nk=1\n\n[B]\nz=2\n"), QStringLiteral("A"), QStringLiteral("n"), QStringLiteral("x"),
              QStringLiteral("[A]\nk=1\nn=x\n\n[B]\nz=2\n")},
    WriteCase{"adds to the first part of a section named twice",
              QStringLiteral("[A]\n[B]\n[A]\nk=1\n"), QStringLiteral("A"), QStringLiteral("n"), QStringLiteral("x"),
              QStringLiteral("[A]\nn=x\n[B]\n[A]\nk=1\n")},
    WriteCase{"adds a section at the end",
              QStringLiteral("[A]\r\nk=1\r\n"), QStringLiteral("Łódź"), QStringLiteral("miasto"), QStringLiteral("tak"),
              QStringLiteral("[A]\r\nk=1\r\n\r\n[Łódź]\r\nmiasto=tak\r\n")},
    WriteCase{"starts an empty file",
              QString(), QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("v"),
              QStringLiteral("[A]\nk=v\n")},
    WriteCase{"keeps a missing line end at the end",
              QStringLiteral("[A]\nk=1"), QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("2"),
              QStringLiteral("[A]\nk=2")},
    WriteCase{"a value stays on one line",
              QStringLiteral("[A]\n"), QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("a\nb"),
              QStringLiteral("[A]\nk=a b\n")}));

TEST(IniDocument, RefusesNamesThatWouldNotReadBack)
{
    IniDocument document;
    // Each key is refused: empty, with an outer space that reading would trim, with '=' or a line
    // feed, or shaped like a header or comment line.
    const QString keys[] = {QString(), QStringLiteral(" k"), QStringLiteral("k "), QStringLiteral("a=b"), QStringLiteral("a\nb"),
                            QStringLiteral("[k]"), QStringLiteral("#k"), QStringLiteral(";k")};
    for (const QString &key : keys)
        EXPECT_FALSE(document.setValue(QStringLiteral("A"), key, QStringLiteral("v"))) << key.toStdString();
    EXPECT_FALSE(document.setValue(QStringLiteral("A\nB"), QStringLiteral("k"), QStringLiteral("v")));
    // No refused call may leave anything behind, so the document's text stays empty.
    EXPECT_EQ(document.toText(), QString());
}

TEST(IniDocument, RemovesKeysAndSections)
{
    // The blank line after z=3 lies inside B's part, so removing A later leaves it in place.
    IniDocument document = IniDocument::fromText(QStringLiteral("[A]\nk=1\nm=2\n[B]\nz=3\n\n[a]\nK=4\n[C]\n"));
    // removeKey drops k from both parts of the section, K=4 included, so the second call finds
    // nothing and returns false.
    EXPECT_TRUE(document.removeKey(QStringLiteral("a"), QStringLiteral("k")));
    EXPECT_EQ(document.toText(), QStringLiteral("[A]\nm=2\n[B]\nz=3\n\n[a]\n[C]\n"));
    EXPECT_FALSE(document.removeKey(QStringLiteral("A"), QStringLiteral("k")));
    // removeSection removes both headers of A and their lines, leaving B, its blank line and C
    // untouched.
    EXPECT_TRUE(document.removeSection(QStringLiteral("A")));
    EXPECT_EQ(document.toText(), QStringLiteral("[B]\nz=3\n\n[C]\n"));
    EXPECT_FALSE(document.removeSection(QStringLiteral("A")));
}

} // namespace
