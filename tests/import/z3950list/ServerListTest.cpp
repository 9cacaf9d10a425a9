/*
 * Checks how Z3950ServerList turns the server list's text into entries, warnings, groups and a
 * menu. Each test builds a list with fromText or fromFile and then reads entries() in file order,
 * warnings(), groups(), menu() and find(). Together they fix the defaults taken for missing, blank
 * or bad keys, the rule that converter sections are not servers, the naming of term charsets, and
 * the reading of a Windows-1250 file with CR LF line ends.
 */
#include "import/z3950list/Z3950ServerList.h"

#include "session/IniText.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(Z3950ServerList, EveryKeyAndItsDefault)
{
    // The second section has no keys and the third has only empty or blank values ("ip=  "), so
    // both must reach the same defaults, and neither may raise a warning.
    const Z3950ServerList list = Z3950ServerList::fromText(QStringLiteral(
        "[PELNY]\n"
        "nazwa=Biblioteka Narodowa\nip=z3950.example.org\nport=210\nbaza=INNOPAC\nv=3\nq=1\n"
        "user=jan\npassword=tajne\nsyntax=1.2.840.10003.5.109.10\ntimeout=5\ngrupa=Polska\n"
        "[PUSTY]\n"
        "[PUSTE_WARTOSCI]\nnazwa=\nip=  \nport=\nbaza=\nsyntax=\n"));
    ASSERT_EQ(list.entries().size(), 3u);
    EXPECT_TRUE(list.warnings().isEmpty()) << list.warnings().join(u'\n').toStdString();

    const Z3950ServerEntry &full = list.entries()[0];
    EXPECT_EQ(full.id, u"PELNY");
    EXPECT_EQ(full.group, u"Polska");
    EXPECT_EQ(full.server.name, u"Biblioteka Narodowa");
    EXPECT_EQ(full.server.host, u"z3950.example.org");
    EXPECT_EQ(full.server.port, 210);
    EXPECT_EQ(full.server.database, u"INNOPAC");
    EXPECT_EQ(full.server.v, 3);
    EXPECT_EQ(full.server.q, 1);
    EXPECT_EQ(full.server.user, u"jan");
    EXPECT_EQ(full.server.password, u"tajne");
    EXPECT_EQ(full.server.syntax, u"1.2.840.10003.5.109.10");
    EXPECT_EQ(full.server.timeoutSeconds, 5);

    for (size_t i : {size_t(1), size_t(2)}) {
        const Z3950ServerEntry &entry = list.entries()[i];
        SCOPED_TRACE(entry.id.toStdString());
        EXPECT_TRUE(entry.group.isEmpty());
        EXPECT_EQ(entry.server.name, u"bez nazwy");
        EXPECT_EQ(entry.server.host, u"127.0.0.1");
        EXPECT_EQ(entry.server.port, 230);
        EXPECT_EQ(entry.server.database, u"default");
        EXPECT_EQ(entry.server.v, 2);
        EXPECT_EQ(entry.server.q, 2);
        EXPECT_TRUE(entry.server.user.isEmpty());
        EXPECT_TRUE(entry.server.password.isEmpty());
        EXPECT_EQ(entry.server.syntax, u"1.2.840.10003.5.10");
        EXPECT_EQ(entry.server.timeoutSeconds, 30);
    }
}

TEST(Z3950ServerList, SruAddressAndTermCharset)
{
    // An http or https address in ip makes the server SRU. A known kodowanie comes back under its
    // lowercase name (MARC8 becomes marc-8). An unknown one falls back to utf-8 with one warning
    // that names the section and the value.
    const Z3950ServerList list = Z3950ServerList::fromText(QStringLiteral(
        "[SRU]\nnazwa=Katalog SRU\nip=https://sru.example.org/biblio\nkodowanie=MARC8\n"
        "[LATIN2]\nip=z3950.example.org\nkodowanie=iso-8859-2\n"
        "[ZLE]\nip=z3950.example.org\nkodowanie=klingon-1\n"));
    ASSERT_EQ(list.entries().size(), 3u);
    const Z3950Server &sru = list.entries()[0].server;
    EXPECT_TRUE(sru.isSru());
    EXPECT_EQ(sru.host, u"https://sru.example.org/biblio");
    EXPECT_EQ(sru.termCharset, u"marc-8");
    EXPECT_FALSE(list.entries()[1].server.isSru());
    EXPECT_EQ(list.entries()[1].server.termCharset, u"iso-8859-2");
    EXPECT_EQ(list.entries()[2].server.termCharset, u"utf-8");
    EXPECT_EQ(list.warnings(), QStringList{QStringLiteral("Serwer Z39.50 \"ZLE\": nieznane kodowanie=\"klingon-1\", przyjęto utf-8")});
}

TEST(Z3950ServerList, BadValuesTakeTheDefaultWithAWarning)
{
    struct Case {
        const char *line;
        int port;
        int v;
        const char *syntax;
        int timeout;
    };
    // Each case puts one bad value on one key, and every field must keep its default: ports
    // outside 1 to 65535 or with a space or sign, v not a number, a syntax that is not a dotted
    // identifier or has an empty part, and timeouts of 0 or 100000.
    const Case cases[] = {
        {"port=abc", 230, 2, "1.2.840.10003.5.10", 30},
        {"port=0", 230, 2, "1.2.840.10003.5.10", 30},
        {"port=65536", 230, 2, "1.2.840.10003.5.10", 30},
        {"port=-210", 230, 2, "1.2.840.10003.5.10", 30},
        {"port=21 0", 230, 2, "1.2.840.10003.5.10", 30},
        {"v=dwa", 230, 2, "1.2.840.10003.5.10", 30},
        {"syntax=usmarc", 230, 2, "1.2.840.10003.5.10", 30},
        {"syntax=1.2..3", 230, 2, "1.2.840.10003.5.10", 30},
        {"timeout=0", 230, 2, "1.2.840.10003.5.10", 30},
        {"timeout=100000", 230, 2, "1.2.840.10003.5.10", 30},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const Z3950ServerList list =
            Z3950ServerList::fromText(QStringLiteral("[ZLY]\nnazwa=Zły\n") + QString::fromUtf8(c.line) + u'\n');
        ASSERT_EQ(list.entries().size(), 1u);
        const Z3950Server &server = list.entries()[0].server;
        EXPECT_EQ(server.name, u"Zły");
        EXPECT_EQ(server.port, c.port);
        EXPECT_EQ(server.v, c.v);
        EXPECT_EQ(server.syntax, QString::fromUtf8(c.syntax));
        EXPECT_EQ(server.timeoutSeconds, c.timeout);
        // Exactly one warning per bad line, starting with the quoted section id.
        ASSERT_EQ(list.warnings().size(), 1);
        // The value is everything after the first '=', so "port=21 0" must be quoted as "21 0".
        const QString value = QString::fromUtf8(c.line).section(u'=', 1);
        EXPECT_TRUE(list.warnings()[0].startsWith(u"Serwer Z39.50 \"ZLY\": niepoprawna wartość"))
            << list.warnings()[0].toStdString();
        EXPECT_TRUE(list.warnings()[0].contains(u'"' + value + u'"')) << list.warnings()[0].toStdString();
    }
}

TEST(Z3950ServerList, ConverterSectionsAreNotServersAndGroupsMakeSubmenus)
{
    // KONWERTER1 and konwerter_maly must both be skipped, whatever their case, while the servers
    // around them keep their order.
    const Z3950ServerList list = Z3950ServerList::fromText(QStringLiteral(
        "[A]\nnazwa=Pierwszy\ngrupa=Polska\n"
        "[KONWERTER1]\ndll=/tmp/obcy.so\nz=U\ndo=U\n"
        "[B]\nnazwa=Drugi\n"
        "[konwerter_maly]\ndll=x.so\n"
        "[C]\nnazwa=Trzeci\ngrupa=Świat\n"
        "[D]\nnazwa=Czwarty\ngrupa= Polska \n"
        "[E]\nnazwa=Piąty\n"));
    QStringList ids;
    for (const Z3950ServerEntry &entry : list.entries())
        ids << entry.id;
    EXPECT_EQ(ids, (QStringList{u"A"_qs, u"B"_qs, u"C"_qs, u"D"_qs, u"E"_qs}));
    // Each group is listed once, in the order it first appears; " Polska " counts as "Polska" once
    // trimmed.
    EXPECT_EQ(list.groups(), (QStringList{u"Polska"_qs, u"Świat"_qs}));

    // A group's servers share one item at the group's first place, and each server without a group
    // gets its own item. Here A(0) and D(3) go under Polska, then B(1), C(2) under Świat, and
    // E(4).
    const std::vector<Z3950MenuItem> menu = list.menu();
    ASSERT_EQ(menu.size(), 4u);
    EXPECT_EQ(menu[0].group, u"Polska");
    EXPECT_EQ(menu[0].servers, (std::vector<int>{0, 3}));
    EXPECT_TRUE(menu[1].group.isEmpty());
    EXPECT_EQ(menu[1].servers, (std::vector<int>{1}));
    EXPECT_EQ(menu[2].group, u"Świat");
    EXPECT_EQ(menu[2].servers, (std::vector<int>{2}));
    EXPECT_TRUE(menu[3].group.isEmpty());
    EXPECT_EQ(menu[3].servers, (std::vector<int>{4}));

    // The lookup ignores case ("d" finds D), and a converter section's id is never found.
    ASSERT_NE(list.find(u"d"_qs), nullptr);
    EXPECT_EQ(list.find(u"d"_qs)->server.name, u"Czwarty");
    EXPECT_EQ(list.find(u"KONWERTER1"_qs), nullptr);
    EXPECT_EQ(list.find(u"X"_qs), nullptr);
}

TEST(Z3950ServerList, FileInWindows1250WithCrLfAndAMissingFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"z3950.ini"_qs);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // "Książnica Pomorska" in Windows-1250: ą = B9, ż = BF.
    file.write("; lista\r\n[KSIAZNICA]\r\nnazwa=Ksi\xB9\xBFnica Pomorska\r\nip=10.0.0.5\r\nport=2100\r\n");
    file.close();
    const Z3950ServerList list = Z3950ServerList::fromFile(path);
    ASSERT_EQ(list.entries().size(), 1u);
    EXPECT_EQ(list.entries()[0].server.name, u"Książnica Pomorska");
    EXPECT_EQ(list.entries()[0].server.port, 2100);

    // A list file that does not exist is simply empty, with no warning.
    const Z3950ServerList missing = Z3950ServerList::fromFile(dir.filePath(u"brak.ini"_qs));
    EXPECT_TRUE(missing.entries().empty());
    EXPECT_TRUE(missing.warnings().isEmpty());

    // A path that names a folder gives no entries but one warning, because it cannot be read as a
    // file.
    const Z3950ServerList folder = Z3950ServerList::fromFile(dir.path());
    EXPECT_TRUE(folder.entries().empty());
    EXPECT_EQ(folder.warnings().size(), 1);
}

} // namespace
