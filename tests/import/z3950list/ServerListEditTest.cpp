// Servers added, changed and removed in the window's list: literal files before and after, the
// rest of the file kept, the update service's mark dropped from what is set up here, and a list
// that cannot be written left as it was.
#include "import/z3950list/ServerListEdit.h"

#include "import/z3950list/ServerListUpdate.h"
#include "import/z3950list/Z3950ServerList.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ServerListEditTest : public ::testing::Test
{
protected:
    void write(const QByteArray &bytes)
    {
        QFile file(m_path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray contents() const
    {
        QFile file(m_path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(nie ma)");
    }

    QTemporaryDir m_dir;
    QString m_path = m_dir.filePath(QStringLiteral("z3950.ini"));
};

Z3950ServerFields fields(const QString &name, const QString &host)
{
    Z3950ServerFields made;
    made.name = name;
    made.host = host;
    return made;
}

TEST_F(ServerListEditTest, AddedChangedAndRemovedInTheFileAsItStands)
{
    // Windows-1250 and CR LF, a comment and a key the window does not show: all kept.
    write("; lista serwer\xF3w\r\n[NUKAT]\r\nnazwa=NUKAT\r\nip=z3950.example.org\r\nport=210\r\nv=3\r\nz_serwisu=1\r\n"
          "[KONWERTER_X]\r\ndll=x.so\r\n");
    Z3950ServerFields added = fields(QStringLiteral("Książnica Łódzka"), QStringLiteral(" http://sru.example.org/ksiaznica "));
    added.group = QStringLiteral("Polska");
    added.timeout = QStringLiteral("10");
    ServerListEdit::Outcome outcome = ServerListEdit::add(m_path, added);
    ASSERT_TRUE(outcome.ok) << outcome.error.toStdString();
    EXPECT_EQ(outcome.id, QStringLiteral("LOKALNY_KSIAZNICA_LODZKA"));
    EXPECT_EQ(contents(), QByteArray("; lista serwer\xF3w\r\n[NUKAT]\r\nnazwa=NUKAT\r\nip=z3950.example.org\r\nport=210\r\nv=3\r\nz_serwisu=1\r\n"
                                     "[KONWERTER_X]\r\ndll=x.so\r\n"
                                     "\r\n[LOKALNY_KSIAZNICA_LODZKA]\r\nnazwa=Ksi\xB9\xBFnica \xA3\xF3" "dzka\r\nip=http://sru.example.org/ksiaznica\r\n"
                                     "grupa=Polska\r\ntimeout=10\r\n"));

    // Changed here: the service's server becomes this workstation's; an emptied key goes.
    Z3950ServerFields nukat = *ServerListEdit::fieldsOf(m_path, QStringLiteral("nukat"));
    EXPECT_EQ(nukat.port, QStringLiteral("210"));
    nukat.port.clear();
    nukat.database = QStringLiteral("INNOPAC");
    nukat.user = QStringLiteral("jan");
    ASSERT_TRUE(ServerListEdit::change(m_path, QStringLiteral("NUKAT"), nukat).ok);
    EXPECT_EQ(contents(), QByteArray("; lista serwer\xF3w\r\n[NUKAT]\r\nnazwa=NUKAT\r\nip=z3950.example.org\r\nv=3\r\nbaza=INNOPAC\r\nuser=jan\r\n"
                                     "[KONWERTER_X]\r\ndll=x.so\r\n"
                                     "\r\n[LOKALNY_KSIAZNICA_LODZKA]\r\nnazwa=Ksi\xB9\xBFnica \xA3\xF3" "dzka\r\nip=http://sru.example.org/ksiaznica\r\n"
                                     "grupa=Polska\r\ntimeout=10\r\n"));

    // Removed: the section goes (the blank line before it stays), nothing else.
    ASSERT_TRUE(ServerListEdit::remove(m_path, QStringLiteral("LOKALNY_KSIAZNICA_LODZKA")).ok);
    EXPECT_EQ(contents(), QByteArray("; lista serwer\xF3w\r\n[NUKAT]\r\nnazwa=NUKAT\r\nip=z3950.example.org\r\nv=3\r\nbaza=INNOPAC\r\nuser=jan\r\n"
                                     "[KONWERTER_X]\r\ndll=x.so\r\n\r\n"));
    const Z3950ServerList list = Z3950ServerList::fromFile(m_path);
    ASSERT_EQ(list.entries().size(), 1u);
    EXPECT_FALSE(list.entries()[0].fromService);
    EXPECT_EQ(list.entries()[0].server.port, 230);
    EXPECT_EQ(list.entries()[0].server.database, QStringLiteral("INNOPAC"));
}

// What the window adds and changes survives "Aktualizacja", and what the service brought and has
// since dropped goes.
TEST_F(ServerListEditTest, WhatIsSetUpHereSurvivesTheUpdate)
{
    write("[A]\r\nnazwa=A\r\nip=a.example.org\r\nz_serwisu=1\r\n[B]\r\nnazwa=B\r\nip=b.example.org\r\nz_serwisu=1\r\n");
    ASSERT_TRUE(ServerListEdit::add(m_path, fields(QStringLiteral("Mój"), QStringLiteral("10.0.0.5"))).ok);
    Z3950ServerFields b = *ServerListEdit::fieldsOf(m_path, QStringLiteral("B"));
    b.timeout = QStringLiteral("60");
    ASSERT_TRUE(ServerListEdit::change(m_path, QStringLiteral("B"), b).ok);
    const Z3950ServerList before = Z3950ServerList::fromFile(m_path);
    ASSERT_EQ(before.entries().size(), 3u);
    EXPECT_TRUE(before.entries()[0].fromService);
    EXPECT_FALSE(before.entries()[1].fromService);
    EXPECT_FALSE(before.entries()[2].fromService);
    // The service no longer lists A nor B.
    const QByteArray merged = ServerListUpdate::mergedList("[C]\r\nnazwa=C\r\n", contents());
    const Z3950ServerList after = Z3950ServerList::fromText(QString::fromUtf8(merged));
    QStringList ids;
    for (const Z3950ServerEntry &entry : after.entries())
        ids << entry.id;
    EXPECT_EQ(ids, (QStringList{QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("LOKALNY_MOJ")}));
    EXPECT_EQ(after.entries()[1].server.timeoutSeconds, 60);
}

TEST_F(ServerListEditTest, NewSectionsNeverTakeAnotherOnesName)
{
    const QStringList taken{QStringLiteral("lokalny_nukat"), QStringLiteral("LOKALNY_NUKAT_2"), QStringLiteral("LOKALNY")};
    EXPECT_EQ(ServerListEdit::newSectionName(QStringLiteral("NUKAT"), taken), QStringLiteral("LOKALNY_NUKAT_3"));
    EXPECT_EQ(ServerListEdit::newSectionName(QStringLiteral("  Biblioteka — Śląska (SRU) "), {}), QStringLiteral("LOKALNY_BIBLIOTEKA_SLASKA_SRU"));
    EXPECT_EQ(ServerListEdit::newSectionName(QStringLiteral("***"), taken), QStringLiteral("LOKALNY_2"));
    // A name of the list's is never a converter's section.
    EXPECT_TRUE(Z3950ServerList::isServerSection(ServerListEdit::newSectionName(QStringLiteral("KONWERTER"), {})));
}

TEST_F(ServerListEditTest, WrongFieldsAreToldAndNothingIsWritten)
{
    write("[A]\r\nnazwa=A\r\n");
    struct Case {
        Z3950ServerFields fields;
        const char *problem;
    };
    const auto with = [](auto change) {
        Z3950ServerFields made = fields(QStringLiteral("X"), QStringLiteral("x.example.org"));
        change(made);
        return made;
    };
    const Case cases[] = {
        {fields(QStringLiteral(" "), QStringLiteral("x")), "Podaj nazwę serwera"},
        {fields(QStringLiteral("X"), QString()), "Podaj adres serwera (nazwę komputera, numer IP albo adres SRU http://…)"},
        {fields(QStringLiteral("X"), QStringLiteral("a b")), "Adres serwera nie może zawierać odstępów"},
        {with([](Z3950ServerFields &f) { f.port = QStringLiteral("70000"); }), "Port musi być liczbą od 1 do 65535"},
        {with([](Z3950ServerFields &f) { f.port = QStringLiteral("x"); }), "Port musi być liczbą od 1 do 65535"},
        {with([](Z3950ServerFields &f) { f.syntax = QStringLiteral("usmarc"); }),
         "Składnia rekordów musi być identyfikatorem obiektu, np. 1.2.840.10003.5.10"},
        {with([](Z3950ServerFields &f) { f.charset = QStringLiteral("klingon"); }), "Nieznane kodowanie „klingon”"},
        {with([](Z3950ServerFields &f) { f.timeout = QStringLiteral("0"); }), "Czas oczekiwania musi być liczbą sekund od 1 do 3600"},
        {with([](Z3950ServerFields &f) {
             f.port = QStringLiteral("210");
             f.syntax = QStringLiteral("1.2.840.10003.5.109.10");
             f.charset = QStringLiteral("ISO-8859-2");
             f.timeout = QStringLiteral("3600");
         }),
         ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.problem);
        EXPECT_EQ(ServerListEdit::problem(c.fields), QString::fromUtf8(c.problem));
        if (*c.problem) {
            EXPECT_EQ(ServerListEdit::add(m_path, c.fields).error, QString::fromUtf8(c.problem));
            EXPECT_FALSE(ServerListEdit::change(m_path, QStringLiteral("A"), c.fields).ok);
        }
    }
    EXPECT_EQ(contents(), QByteArray("[A]\r\nnazwa=A\r\n"));
    // A server that is not there, or a converter's section, cannot be changed nor removed.
    EXPECT_EQ(ServerListEdit::remove(m_path, QStringLiteral("B")).error, QStringLiteral("Na liście nie ma serwera „B”"));
    EXPECT_FALSE(ServerListEdit::change(m_path, QStringLiteral("B"), fields(QStringLiteral("B"), QStringLiteral("b"))).ok);
    EXPECT_FALSE(ServerListEdit::fieldsOf(m_path, QStringLiteral("B")));
    EXPECT_EQ(contents(), QByteArray("[A]\r\nnazwa=A\r\n"));
}

TEST_F(ServerListEditTest, AListThatCannotBeWrittenIsTold)
{
    // A folder that is not there: nothing can be written in it.
    const QString nowhere = m_dir.filePath(QStringLiteral("brak/z3950.ini"));
    EXPECT_EQ(ServerListEdit::add(nowhere, fields(QStringLiteral("B"), QStringLiteral("b"))).error,
              QStringLiteral("Wystąpił błąd przy zapisie pliku \"%1\"").arg(nowhere));
    EXPECT_FALSE(QFile::exists(nowhere));
    // A list that is no file cannot be read: nothing is written over it.
    const ServerListEdit::Outcome folder = ServerListEdit::add(m_dir.path(), fields(QStringLiteral("B"), QStringLiteral("b")));
    EXPECT_FALSE(folder.ok);
    EXPECT_FALSE(folder.error.isEmpty());
}

// A list that does not exist yet is made.
TEST_F(ServerListEditTest, TheFirstServerMakesTheList)
{
    ASSERT_TRUE(ServerListEdit::add(m_path, fields(QStringLiteral("Pierwszy"), QStringLiteral("127.0.0.1"))).ok);
    EXPECT_EQ(contents(), QByteArray("[LOKALNY_PIERWSZY]\nnazwa=Pierwszy\nip=127.0.0.1\n"));
}

} // namespace
