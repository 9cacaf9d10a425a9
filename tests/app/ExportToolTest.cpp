// katalog-tool export against development servers of its own: every exported file read back by
// yaz-marcdump to the fields of the catalogue's records, and imported into an empty catalogue to
// the same records.
#include "support/DevServerCatalogue.h"
#include "support/DevServerProcess.h"
#include "support/ToolProcess.h"

#include "import/marcrecord/CatalogueMarc.h"
#include "net/TVeskClient.h"
#include "records/model/my_record.h"
#include "session/catalogue/vesk_files.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

ToolRun runTool(const QStringList &arguments)
{
    return runKatalogTool(arguments, QStringLiteral("katalog"), {}, 120000);
}

// The record's variables as "name=value" lines, read-only ones marked, in name order; without the
// time stamp 005, which the server sets at every save, and with the leader's length, coding and
// base address as "?": the import keeps question marks for the first and last, and the coding
// is the file's. Letters are compared composed, as the import stores them.
QStringList variables(TVeskClient &client, const QString &number)
{
    TAnswer answer;
    client.OpenRecord(number, answer);
    if (answer.count < 2 || !answer.line(1).isEmpty())
        return {QStringLiteral("(nie otwarto: %1)").arg(answer.line(1))};
    TAnswer left;
    client.LeaveRecord(number, left);
    QStringList lines;
    for (QString line : answer.line(2).split(u'\r')) {
        if (line.isEmpty() || line.contains(QLatin1String("005Z.1.1.1.1=")))
            continue;
        if (line.startsWith(QLatin1String("L.1=")) && line.size() >= 4 + 24) {
            line.replace(4, 5, QStringLiteral("?????"));
            line[4 + 9] = u'?';
            line.replace(4 + 12, 5, QStringLiteral("?????"));
        }
        lines << line.normalized(QString::NormalizationForm_C);
    }
    lines.sort();
    return lines;
}

my_record opened(TVeskClient &client, const QString &number)
{
    TAnswer answer;
    client.OpenRecord(number, answer);
    TAnswer left;
    client.LeaveRecord(number, left);
    return my_record::parse_transfer_text(answer.count >= 2 ? answer.line(2) : QString());
}

// What yaz-marcdump reads from a file, as records (through its MARC XML output).
std::vector<MarcRecord> readByYaz(const QString &path, const QStringList &arguments)
{
    QProcess yaz;
    yaz.start(QStringLiteral("yaz-marcdump"), arguments + QStringList{QStringLiteral("-o"), QStringLiteral("marcxml"), path});
    if (!yaz.waitForFinished(30000))
        return {};
    const auto records = MarcRecords::fromMarcXml(yaz.readAllStandardOutput());
    return records ? *records : std::vector<MarcRecord>{};
}

// A field as one line, "245 10 $aTitle $bSub", for comparisons that show what differs.
QString lineOf(const MarcRecordField &field)
{
    QString line = field.tag + u' ';
    if (field.isControl())
        return line + field.data;
    line += field.indicator1;
    line += field.indicator2;
    for (const MarcSubfield &subfield : field.subfields)
        line += QStringLiteral(" $") + subfield.code + subfield.data;
    return line;
}

// Positions of the leader that are the record's own (not its length, coding or base address).
QString leaderOwnPart(const QString &leader)
{
    return leader.mid(5, 4) + u'|' + leader.mid(17, 3);
}

class ExportTool : public testing::Test
{
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("yaz-marcdump")).isEmpty())
            GTEST_SKIP() << "yaz-marcdump is not installed";
        ASSERT_TRUE(m_source.start()) << m_source.log().toStdString();
        ASSERT_NO_FATAL_FAILURE(openLoggedIn(m_catalogue, m_source.port()));
        // Every book, but U43, which duplicates U42 (control number and ISBN), so that an empty
        // catalogue would take only one of them; U97, a danMARC record, whose control fields
        // have indicators and subfields that MARC 21 has no place for; and the demo work
        // U901–U908, which every catalogue of the development server holds.
        const auto answer = m_catalogue.client()->GetCollection(
            QStringLiteral("rodzaj=U / REKORD \"U43|U97|U901|U902|U903|U904|U905|U906|U907|U908|\""));
        ASSERT_TRUE(answer && answer->count >= 2) << (answer ? answer->line(1).toStdString() : std::string());
        m_collection = answer->line(1).toInt();
        ASSERT_GT(m_collection, 0);
        auto entry = m_catalogue.client()->GetFirstEntry(99, 0, m_collection, QString());
        while (entry && entry->count > 0) {
            m_numbers << entry->line(2);
            entry = m_catalogue.client()->GetNextEntry(99, 0, m_collection, entry->line(1), QString());
        }
        ASSERT_GT(m_numbers.size(), 40);
    }

    ToolRun exportTo(const QString &file, const QStringList &format)
    {
        return runTool(QStringList{QStringLiteral("export"), m_source.address(), QStringLiteral("--user"), QStringLiteral("katalog"),
                                   QStringLiteral("--collection"), QString::number(m_collection), QStringLiteral("--output"), file}
                       + format);
    }

    // yaz-marcdump finds in the file the fields the catalogue's records turn into, in the
    // collection's order.
    void expectYazReadsTheRecords(const QString &file, const QStringList &yazArguments)
    {
        const std::vector<MarcRecord> read = readByYaz(file, yazArguments);
        ASSERT_EQ(int(read.size()), m_numbers.size());
        for (int i = 0; i < m_numbers.size(); ++i) {
            const MarcRecord expected = CatalogueMarc::fromCatalogueRecord(opened(*m_catalogue.client(), m_numbers[i]));
            const MarcRecord &got = read[std::size_t(i)];
            EXPECT_EQ(leaderOwnPart(got.leader), leaderOwnPart(expected.leader)) << m_numbers[i].toStdString();
            ASSERT_EQ(got.fields.size(), expected.fields.size()) << m_numbers[i].toStdString();
            // Letters with combining marks may come back composed.
            for (qsizetype f = 0; f < got.fields.size(); ++f)
                EXPECT_EQ(lineOf(got.fields[f]).normalized(QString::NormalizationForm_C).toStdString(),
                          lineOf(expected.fields[f]).normalized(QString::NormalizationForm_C).toStdString())
                    << m_numbers[i].toStdString();
        }
    }

    // Imported into an empty catalogue, the file gives the same records, one by one.
    void expectImportGivesTheSameRecords(const QString &file, const QString &layout)
    {
        QTemporaryDir empty;
        QFile collection(empty.filePath(QStringLiteral("empty.xml")));
        ASSERT_TRUE(collection.open(QIODevice::WriteOnly));
        collection.write("<?xml version=\"1.0\"?>\n<collection xmlns=\"http://www.loc.gov/MARC21/slim\"/>\n");
        collection.close();
        DevServerProcess target{QStringLiteral(KATALOG_SOURCE_DIR), {QStringLiteral("--data"), empty.path()}};
        ASSERT_TRUE(target.start()) << target.log().toStdString();
        const ToolRun imported = runTool({QStringLiteral("import"), file, target.address(), QStringLiteral("--user"), QStringLiteral("katalog"),
                                          QStringLiteral("--layout"), layout, QStringLiteral("--errors"), QStringLiteral("skip")});
        ASSERT_EQ(imported.status, 0) << imported.err.toStdString() << imported.out.toStdString();
        EXPECT_TRUE(imported.out.contains(QStringLiteral("zapisano: %1,").arg(m_numbers.size()))) << imported.out.toStdString();
        vesk_files copy;
        ASSERT_NO_FATAL_FAILURE(openLoggedIn(copy, target.port()));
        // The new records, in the order they were saved.
        const auto answer = copy.client()->GetCollection(QStringLiteral("SORTUJ \"Numer\" rodzaj=U / REKORD \"U901|U902|U903|U904|U905|U906|U907|U908|\""));
        ASSERT_TRUE(answer && answer->count >= 2);
        QStringList added;
        for (auto entry = copy.client()->GetFirstEntry(99, 0, answer->line(1).toInt(), QString()); entry && entry->count > 0;
             entry = copy.client()->GetNextEntry(99, 0, answer->line(1).toInt(), entry->line(1), QString()))
            added << entry->line(2);
        ASSERT_EQ(added.size(), m_numbers.size());
        for (int i = 0; i < m_numbers.size(); ++i) {
            const QStringList original = variables(*m_catalogue.client(), m_numbers[i]);
            QStringList copied = variables(*copy.client(), added[i]);
            // A new record of the development server starts with its cataloguing source, which
            // stays when the imported record has none.
            if (original.filter(QRegularExpression(QStringLiteral("^040Z"))).isEmpty())
                copied.removeAll(QStringLiteral("040Z.1.1.1.1=^aDEV ^bpol ^cDEV"));
            EXPECT_EQ(copied.join(u'\n').toStdString(), original.join(u'\n').toStdString()) << m_numbers[i].toStdString();
        }
    }

    DevServerProcess m_source{QStringLiteral(KATALOG_SOURCE_DIR)};
    vesk_files m_catalogue;
    qint32 m_collection = 0;
    QStringList m_numbers;
    QTemporaryDir m_dir;
};

TEST_F(ExportTool, Iso2709InUtf8)
{
    const QString file = m_dir.filePath(QStringLiteral("u.mrc"));
    const ToolRun run = exportTo(file, {QStringLiteral("--format"), QStringLiteral("iso")});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QString::number(m_numbers.size()) + u'\n');
    expectYazReadsTheRecords(file, {QStringLiteral("-f"), QStringLiteral("UTF-8"), QStringLiteral("-t"), QStringLiteral("UTF-8")});
    expectImportGivesTheSameRecords(file, QStringLiteral("iso"));
}

TEST_F(ExportTool, Iso2709InMarc8)
{
    const QString file = m_dir.filePath(QStringLiteral("m.mrc"));
    const ToolRun run = exportTo(file, {QStringLiteral("--format"), QStringLiteral("iso"), QStringLiteral("--charset"), QStringLiteral("marc8")});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    QFile bytes(file);
    ASSERT_TRUE(bytes.open(QIODevice::ReadOnly));
    EXPECT_EQ(bytes.read(10).at(9), ' '); // MARC-8 in the leader
    expectYazReadsTheRecords(file, {QStringLiteral("-f"), QStringLiteral("MARC-8"), QStringLiteral("-t"), QStringLiteral("UTF-8")});
    expectImportGivesTheSameRecords(file, QStringLiteral("iso"));
}

TEST_F(ExportTool, MarcXml)
{
    const QString file = m_dir.filePath(QStringLiteral("x.xml"));
    const ToolRun run = exportTo(file, {QStringLiteral("--format"), QStringLiteral("xml")});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    expectYazReadsTheRecords(file, {QStringLiteral("-i"), QStringLiteral("marcxml")});
    expectImportGivesTheSameRecords(file, QStringLiteral("xml"));
}

TEST_F(ExportTool, ListedRecordsAndTheOnesThatFail)
{
    const QString file = m_dir.filePath(QStringLiteral("l.mrc"));
    const ToolRun run = runTool({QStringLiteral("export"), m_source.address(), QStringLiteral("--user"), QStringLiteral("katalog"),
                                 QStringLiteral("--records"), QStringLiteral("U3,U9999,U1"), QStringLiteral("--format"), QStringLiteral("iso"),
                                 QStringLiteral("--output"), file, QStringLiteral("--timeout"), QStringLiteral("20")});
    // The missing record is told and fails the command; the others are in the file, in order.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, QStringLiteral("2\n"));
    EXPECT_EQ(run.err, QStringLiteral("Rekord U9999: Rekord U9999 nie istnieje\n"));
    const std::vector<MarcRecord> read = readByYaz(file, {});
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].field(QStringLiteral("001"))->data, opened(*m_catalogue.client(), QStringLiteral("U3")).get_value(QStringLiteral("001Z.1.1.1.1")));
    EXPECT_EQ(read[1].field(QStringLiteral("001"))->data, opened(*m_catalogue.client(), QStringLiteral("U1")).get_value(QStringLiteral("001Z.1.1.1.1")));
}

TEST_F(ExportTool, CommandLinesItRefuses)
{
    const QString address = m_source.address();
    const QString out = m_dir.filePath(QStringLiteral("r.mrc"));
    const QStringList user{QStringLiteral("--user"), QStringLiteral("katalog")};
    struct Case {
        QStringList arguments;
        QString message;
    } const cases[] = {
        {{QStringLiteral("--format"), QStringLiteral("iso"), QStringLiteral("--output"), out},
         QStringLiteral("export: podaj --collection N albo --records N1,N2,...")},
        {{QStringLiteral("--records"), QStringLiteral("U1"), QStringLiteral("--collection"), QStringLiteral("2"), QStringLiteral("--format"),
          QStringLiteral("iso"), QStringLiteral("--output"), out},
         QStringLiteral("export: podaj --collection N albo --records N1,N2,...")},
        {{QStringLiteral("--records"), QStringLiteral("U1"), QStringLiteral("--format"), QStringLiteral("mrc"), QStringLiteral("--output"), out},
         QStringLiteral("export: podaj --format iso albo --format xml")},
        {{QStringLiteral("--records"), QStringLiteral("U1"), QStringLiteral("--format"), QStringLiteral("xml"), QStringLiteral("--charset"),
          QStringLiteral("marc8"), QStringLiteral("--output"), out},
         QStringLiteral("export: MARC XML zapisuje się zawsze w UTF-8")},
        {{QStringLiteral("--records"), QStringLiteral("U1"), QStringLiteral("--format"), QStringLiteral("iso")},
         QStringLiteral("export: podaj --output PLIK")},
        {{QStringLiteral("--records"), QStringLiteral("U1"), QStringLiteral("--format"), QStringLiteral("iso"), QStringLiteral("--output"), out,
          QStringLiteral("--timeout"), QStringLiteral("0")},
         QStringLiteral("--timeout to liczba sekund od 1 do 86400")},
    };
    for (const Case &c : cases) {
        const ToolRun run = runTool(QStringList{QStringLiteral("export"), address} + user + c.arguments);
        EXPECT_EQ(run.status, 2) << c.message.toStdString();
        EXPECT_TRUE(run.err.startsWith(c.message + u'\n')) << run.err.toStdString();
    }
    EXPECT_FALSE(QFile::exists(out));
    // A number that is no record number of this catalogue is refused before anything is written.
    const ToolRun run = runTool(QStringList{QStringLiteral("export"), address} + user
                                + QStringList{QStringLiteral("--records"), QStringLiteral("X|1"), QStringLiteral("--format"), QStringLiteral("iso"),
                                              QStringLiteral("--output"), out});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, QStringLiteral("„X|1” nie jest numerem rekordu tego katalogu\n"));
    EXPECT_FALSE(QFile::exists(out));
}

} // namespace
