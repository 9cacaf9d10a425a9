// "Import Z39.50" searching several servers at once on the offscreen platform, against two
// yaz-ztest instances and Zebra, each over Z39.50 and over SRU, with a dead server and slow ones:
// the states and counts in the panel as they come, "Przerwij", the list sorted, several records
// taken through the duplicate check and saved to files that yaz-marcdump reads back; and the
// server list edited in the window.
#include "import/z3950gui/TOknoZ3950.h"

#include "browse/gui/LMBrowser.h"
#include "import/marcrecord/MarcRecord.h"
#include "import/targets/TargetRecords.h"
#include "import/z3950list/Z3950ServerList.h"
#include "records/model/my_record.h"

#include "../z3950/YazZtest.h"
#include "support/MessageCapture.h"

#include <QApplication>
#include <QCollator>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// zebra_fixture.py serving the demo records, started when a test first asks for it and stopped
// when the test ends (ctest runs each test on its own); port 0 when Zebra is missing.
class Zebra
{
public:
    // Starts the fixture on the first call only; later calls in the same test return the same
    // port, which is 0 if startup failed.
    static int port()
    {
        if (!s_zebra)
            s_zebra = new Zebra;
        return s_zebra->m_port;
    }
    static void stop()
    {
        // Deleting a null pointer does nothing, so stop() is harmless in tests that never asked
        // for Zebra.
        delete s_zebra;
        s_zebra = nullptr;
    }

private:
    Zebra()
    {
        // Without zebrasrv, no process is started and m_port stays 0, which the tests read as
        // "skip the Zebra servers".
        if (QStandardPaths::findExecutable(QStringLiteral("zebrasrv")).isEmpty())
            return;
        m_process.start(QStringLiteral("python3"), {QStringLiteral(KATALOG_SOURCE_DIR "/tests/import/z3950zebra/zebra_fixture.py"), QStringLiteral("serve")});
        QDeadlineTimer deadline(90000); // indexing, then the server's start
        QByteArray out;
        // Standard output is read until the first full line arrives, the 90-second deadline
        // passes, or a wait for more output fails; the deadline's remaining time bounds each wait.
        while (!out.contains('\n') && !deadline.hasExpired() && m_process.waitForReadyRead(int(deadline.remainingTime())))
            out += m_process.readAllStandardOutput();
        // Anything but a leading "PORT " leaves the port at 0.
        if (out.startsWith("PORT "))
            m_port = out.mid(5).trimmed().toInt();
    }
    ~Zebra()
    {
        // Closing the fixture's standard input comes first; if it has not ended within 20 s it is
        // killed and given 10 s more.
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(20000)) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }

    // One instance is shared by every test in the process, which is why TearDown stops it.
    static inline Zebra *s_zebra = nullptr;
    QProcess m_process;
    int m_port = 0;
};

// Every source is put in the group "Wszystkie", the one the tests choose as a whole; no host is
// set here.
Z3950Source z3950(const QString &id, const QString &name, int port, const QString &database = QStringLiteral("Default"), int timeout = 20)
{
    Z3950Source source;
    source.id = id;
    source.group = QStringLiteral("Wszystkie");
    source.server.name = name;
    source.server.port = port;
    source.server.database = database;
    source.server.timeoutSeconds = timeout;
    return source;
}

Z3950Source sru(const QString &id, const QString &name, int port, const QString &database = QStringLiteral("Default"), int timeout = 20)
{
    Z3950Source source = z3950(id, name, port, database, timeout);
    source.server.host = QStringLiteral("http://127.0.0.1:%1/%2").arg(port).arg(database);
    return source;
}

// A catalogue that holds, under U7, a record with the control number asked for, so that each
// record taken asks.
class CatalogueWithEveryRecord : public CatalogueLookup
{
public:
    // A single criterion, "Numer", is offered for the duplicate check.
    QStringList criteria() override { return {QStringLiteral("Numer")}; }
    // The control number is asked first, then the record's other numbers.
    std::optional<QStringList> find(const QString &query, int, QString *) override
    {
        // This keeps the text between the last two quotes, so a query ending in "Numer" POCZĄTEK
        // "X1" records X1.
        m_asked << query.section(u'"', -2, -2); // "Numer" POCZĄTEK "…"
        // Every query finds U7, so each record taken has a duplicate to decide on.
        return QStringList{QStringLiteral("U7")};
    }
    std::optional<my_record> read(const QString &, QString *) override
    {
        my_record held;
        // The held record carries the first number asked, the control number, under a different
        // title.
        held.set_value(QStringLiteral("001Z.1.1.1.1"), m_asked.value(0));
        held.set_value(QStringLiteral("245Z.1.1.1.1"), QStringLiteral("^aCoś innego"));
        // Cleared so that the next record taken starts a fresh list of asked numbers.
        m_asked.clear();
        return held;
    }
    Stored replace(const QString &, const my_record &, bool) override { return {true, false, QString()}; }

private:
    // Numbers asked since the last read().
    QStringList m_asked;
};

class SeveralServers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Tests are skipped, not failed, where yaz-ztest is missing.
        if (!YazZtest::available())
            GTEST_SKIP() << "yaz-ztest is not installed";
        ASSERT_TRUE(m_first.start());
        ASSERT_TRUE(m_second.start());
        TOknoZ3950::Services services;
        // The lambda reads m_sources at each call, so useSources() takes effect once the window
        // reloads.
        services.sources = [this] { return m_sources; };
        services.openRecord = [this](my_record &record, const QString &name) {
            // Each opened record is logged as its import name and 245 value, and reported as
            // opened.
            m_opened << name + u' ' + record.get_value(QStringLiteral("245Z.1.1.1.1"));
            return true;
        };
        m_window.setServices(services);
        m_window.resize(900, 700);
        // Shown so that the panel's and the abort action's isVisible() can be true; Qt reports a
        // child of a hidden window as not visible.
        m_window.show();
    }
    void TearDown() override { Zebra::stop(); }

    void useSources(std::vector<Z3950Source> sources)
    {
        m_sources = std::move(sources);
        m_window.reloadSources();
    }

    void search(const QString &values)
    {
        // The dialog is replaced by one that answers the given form values at once, so askQuery()
        // runs without a window.
        m_window.queryDialog = [values](const QString &) { return values; };
        m_window.askQuery();
    }

    // The panel's state column, row by row.
    QStringList states() const
    {
        QStringList texts;
        const QTableWidget *panel = m_window.statusPanel();
        for (int row = 0; row < panel->rowCount(); ++row)
            texts << (panel->item(row, 2) ? panel->item(row, 2)->text() : QString());
        return texts;
    }

    // Until every server has finished and the window has taken in all they did.
    bool waitUntilDone(int milliseconds)
    {
        return QTest::qWaitFor(
            [this] {
                const ParallelSearch *search = m_window.parallelSearch();
                // Not done while there is no search, while it runs, or while the window's list has
                // taken fewer hits than the search holds.
                if (!search || !search->finished() || m_window.parallelResults()->hitCount() != search->hitCount())
                    return false;
                const std::vector<ParallelSearch::TargetStatus> now = search->statuses();
                const std::vector<ParallelSearch::TargetStatus> &taken = m_window.parallelResults()->statuses();
                // The four-iterator std::equal also needs the same number of targets on both
                // sides; each must match in state, fetched and hits, and "Przerwij" must be off
                // again.
                return std::equal(now.begin(), now.end(), taken.begin(), taken.end(), [](const auto &a, const auto &b) {
                    return a.state == b.state && a.fetched == b.fetched && a.hits == b.hits;
                }) && !m_window.abortAction()->isEnabled();
            },
            milliseconds);
    }

    // The column's texts of the list as shown.
    QStringList shown(ResultColumn column) const
    {
        QStringList texts;
        const ParallelResultSource &list = *m_window.parallelResults();
        // Hits in the order the list shows them, so sorting is seen here.
        for (int hit : list.hitsInOrder())
            texts << list.columnText(hit, column);
        return texts;
    }

    // Every record of a file as yaz-marcdump reads it, as MARC XML read back here.
    static std::vector<MarcRecord> marcdump(const QString &path, const QStringList &how)
    {
        QProcess dump;
        // yaz-marcdump is given the input options, then asked to write MARC XML.
        dump.start(QStringLiteral("yaz-marcdump"), how + QStringList{QStringLiteral("-o"), QStringLiteral("marcxml"), path});
        // A timeout or a non-zero exit gives no records, as does XML that fails to parse, so the
        // size checks fail instead.
        if (!dump.waitForFinished(20000) || dump.exitCode() != 0)
            return {};
        return MarcRecords::fromMarcXml(dump.readAllStandardOutput()).value_or(std::vector<MarcRecord>());
    }

    MessageCapture m_messages;
    YazZtest m_first;
    YazZtest m_second;
    std::vector<Z3950Source> m_sources;
    QStringList m_opened;
    // Declared last so that it is destroyed first, while the yaz-ztest servers and the message
    // capture still exist.
    TOknoZ3950 m_window;
};

// The whole group from the source menu: every server answers into one list as it can; a dead one
// is refused, one that runs past its time-out gives up, and a slow one holds nobody up.
TEST_F(SeveralServers, AGroupAnswersIntoOneListAsEachServerCan)
{
    // The port the test expects to be refused; nothing is started on it here.
    const int dead = YazZtest::freePort();
    // Row order in the panel follows this list: 0 Pierwszy, 1 Drugi SRU, 2 Martwy, 3 Wolny, 4 Za
    // wolny with a 1-second time-out, then 5 and 6 for Zebra if it runs.
    std::vector<Z3950Source> sources{z3950(QStringLiteral("YAZ1"), QStringLiteral("Pierwszy"), m_first.port()),
                                     sru(QStringLiteral("YAZ2"), QStringLiteral("Drugi SRU"), m_second.port()),
                                     z3950(QStringLiteral("MARTWY"), QStringLiteral("Martwy"), dead),
                                     z3950(QStringLiteral("WOLNY"), QStringLiteral("Wolny"), m_first.port(), QStringLiteral("Slow4")),
                                     sru(QStringLiteral("ZAWOLNY"), QStringLiteral("Za wolny"), m_second.port(), QStringLiteral("Slow9"), 1)};
    if (Zebra::port() > 0) {
        sources.push_back(z3950(QStringLiteral("ZEBRA"), QStringLiteral("Zebra"), Zebra::port()));
        sources.push_back(sru(QStringLiteral("ZEBRASRU"), QStringLiteral("Zebra SRU"), Zebra::port()));
    }
    useSources(sources);
    // The menu offers the group as a whole, and several servers ticked.
    QAction *group = nullptr;
    for (QAction *action : m_window.sourceMenu()->actions())
        if (action->text() == QStringLiteral("Cała grupa „Wszystkie”"))
            group = action;
    ASSERT_TRUE(group);
    group->trigger();
    EXPECT_TRUE(group->isChecked());
    // The group's action chooses all of its sources, and the settings keep the group rather than a
    // server.
    EXPECT_EQ(m_window.chosenSources().size(), sources.size());
    EXPECT_EQ(m_window.windowTitle(), QStringLiteral("Import Z39.50 - Wszystkie"));
    EXPECT_EQ(m_window.settings().lastServer, QString());
    EXPECT_EQ(m_window.settings().lastGroup, QStringLiteral("Wszystkie"));

    QElapsedTimer clock;
    clock.start();
    search(QStringLiteral("Q.1|!|T.1|perl|"));
    // The window is the cataloguer's at once; the servers answer while it is.
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_TRUE(m_window.statusPanel()->isVisible());
    EXPECT_TRUE(m_window.abortAction()->isVisible());
    // The fast ones are done, the dead one refused, while the slow one still searches.
    const auto fastDone = [this, &sources] {
        const QStringList now = states();
        if (now.size() != int(sources.size()))
            return false;
        // Rows 3 and 4, the slow ones, are left out of this wait on purpose; rows 0 to 2 and any
        // Zebra rows must have settled.
        for (int row : {0, 1, 2})
            if (now[row].startsWith(QStringLiteral("szukanie")) || now[row].startsWith(QStringLiteral("oczekuje")))
                return false;
        for (int row = 5; row < now.size(); ++row)
            if (!now[row].startsWith(QStringLiteral("gotowe")))
                return false;
        return true;
    };
    ASSERT_TRUE(QTest::qWaitFor(fastDone, 10000)) << states().join(u'\n').toStdString();
    QStringList now = states();
    EXPECT_TRUE(now[0].startsWith(QStringLiteral("gotowe, znaleziono 3, pobrano 3"))) << now[0].toStdString();
    EXPECT_TRUE(now[1].startsWith(QStringLiteral("gotowe, znaleziono "))) << now[1].toStdString();
    EXPECT_EQ(now[2], QStringLiteral("odmowa: Nie można nawiązać połączenia"));
    // Wolny is still searching once the fast ones are done.
    EXPECT_TRUE(now[3].startsWith(QStringLiteral("szukanie"))) << now[3].toStdString();
    EXPECT_TRUE(m_window.statusText()->text().contains(QStringLiteral("szukanie trwa"))) << m_window.statusText()->text().toStdString();
    EXPECT_TRUE(m_window.abortAction()->isEnabled());
    // Records already shown, and taken, while the slow ones work.
    ASSERT_TRUE(m_window.browser());
    const std::optional<QStringList> first = m_window.browser()->source().lines(QStringLiteral("1"));
    ASSERT_TRUE(first);
    // Any of the fast servers may have answered first, so the first entry may come from any of
    // them.
    EXPECT_TRUE(first->front().startsWith(QStringLiteral("1. [Pierwszy] ")) || first->front().startsWith(QStringLiteral("1. [Drugi SRU] "))
                || first->front().startsWith(QStringLiteral("1. [Zebra")))
        << first->front().toStdString();
    // A hit can be taken while other servers still search.
    EXPECT_TRUE(m_window.takeHit(0));
    ASSERT_EQ(m_opened.size(), 1);

    ASSERT_TRUE(waitUntilDone(15000)) << states().join(u'\n').toStdString();
    now = states();
    EXPECT_TRUE(now[3].startsWith(QStringLiteral("gotowe, znaleziono 3, pobrano 3"))) << now[3].toStdString();
    // Za wolny's 1-second time-out runs out before its slow database answers.
    EXPECT_EQ(now[4], QStringLiteral("przekroczony czas: Brak odpowiedzi w zadanym czasie"));
    // One list of what every server sent, each entry naming its source.
    const std::vector<ParallelSearch::TargetStatus> statuses = m_window.parallelSearch()->statuses();
    int fetched = 0;
    for (const ParallelSearch::TargetStatus &status : statuses)
        fetched += status.fetched;
    // The list holds exactly what the servers fetched, summed over every target.
    EXPECT_EQ(m_window.parallelResults()->count(), fetched);
    QStringList names = shown(ResultColumn::Source);
    names.removeDuplicates();
    names.sort();
    // Martwy and Za wolny sent nothing, so no entry names them.
    QStringList expected{QStringLiteral("Drugi SRU"), QStringLiteral("Pierwszy"), QStringLiteral("Wolny")};
    if (Zebra::port() > 0)
        expected << QStringLiteral("Zebra") << QStringLiteral("Zebra SRU");
    expected.sort();
    EXPECT_EQ(names, expected);
    EXPECT_TRUE(m_window.statusText()->text().startsWith(QStringLiteral("Znaleziono: "))) << m_window.statusText()->text().toStdString();
    EXPECT_FALSE(m_window.statusText()->text().contains(QStringLiteral("szukanie trwa")));
    if (Zebra::port() > 0) { // Zebra finds the same records both ways
        // Rows 5 and 6 are the same Zebra server over Z39.50 and over SRU.
        EXPECT_EQ(statuses[5].hits, statuses[6].hits);
    }
}

// A server that found more than it sent offers its next records at the end of the list.
TEST_F(SeveralServers, EachServerFetchesMoreOfItsOwn)
{
    useSources({z3950(QStringLiteral("YAZ1"), QStringLiteral("Pierwszy"), m_first.port()),
                z3950(QStringLiteral("YAZ2"), QStringLiteral("Drugi"), m_second.port())});
    // Both sources are in "Wszystkie", so the search goes to both.
    ASSERT_TRUE(m_window.chooseGroup(QStringLiteral("Wszystkie")));
    search(QStringLiteral("Q.1|!|T.1|45|"));
    ASSERT_TRUE(waitUntilDone(10000));
    // 20 records come from each server first, though each found 45.
    ASSERT_EQ(m_window.parallelResults()->count(), 40);
    LMserwer &list = m_window.browser()->source(); // the list's source, whichever browser shows it
    // After the last record comes a "+n" entry for target n that still has more; "+0" is
    // Pierwszy's.
    EXPECT_EQ(list.next(QStringLiteral("40")), QStringLiteral("+0"));
    EXPECT_EQ(list.lines(QStringLiteral("+1"))->join(QString()), QStringLiteral("\x1bL+1||Pobierz następne rekordy z „Drugi” (20 z 45)\x1a"));
    // The presentation and the cells' size change over the list as over one server's.
    m_window.browser()->select_key(QStringLiteral("3"));
    // The presentation and zoom are changed with key 3 selected; the selection must survive.
    m_window.setPresentation(QStringLiteral("UTF-8"));
    m_window.zoomCells(1.25);
    ASSERT_TRUE(m_window.browser());
    EXPECT_EQ(m_window.browser()->selectedKey(), QStringLiteral("3"));
    // Fetching Drugi's next 25 gives 40 + 25 = 65 records.
    list.action(QStringLiteral("+1"), QStringLiteral("+1"));
    ASSERT_TRUE(waitUntilDone(10000));
    EXPECT_EQ(m_window.parallelResults()->count(), 65);
    EXPECT_EQ(m_window.parallelSearch()->status(1).fetched, 45);
    // Drugi has fetched all 45, so its entry is gone; Pierwszy's stays.
    EXPECT_FALSE(list.lines(QStringLiteral("+1")));
    EXPECT_TRUE(list.lines(QStringLiteral("+0")));
}

// "Przerwij" stops every server at once, the slow ones in the middle of their waits.
TEST_F(SeveralServers, PrzerwijStopsEveryServer)
{
    // Three slow databases with 30-second time-outs, so all three are still waiting when aborted.
    useSources({z3950(QStringLiteral("W1"), QStringLiteral("Wolny 1"), m_first.port(), QStringLiteral("Slow10"), 30),
                sru(QStringLiteral("W2"), QStringLiteral("Wolny 2"), m_second.port(), QStringLiteral("Slow10"), 30),
                z3950(QStringLiteral("W3"), QStringLiteral("Wolny 3"), m_second.port(), QStringLiteral("Slow10"), 30)});
    // The tick dialog is replaced by one that ticks all three.
    m_window.serversDialog = [](const std::vector<Z3950Source> &, const QStringList &) {
        return std::optional<QStringList>({QStringLiteral("W1"), QStringLiteral("W2"), QStringLiteral("W3")});
    };
    QAction *ticked = m_window.sourceMenu()->actions().back();
    ASSERT_EQ(ticked->text(), QStringLiteral("Kilka serwerów…"));
    ticked->trigger();
    EXPECT_EQ(m_window.chosenSources().size(), 3u);
    // A choice of several servers is kept as their ids joined by "|".
    EXPECT_EQ(m_window.settings().lastServer, QStringLiteral("W1|W2|W3"));
    search(QStringLiteral("Q.1|@|T.1|3|"));
    // Half a second lets each search get under way before the abort.
    QTest::qWait(500);
    ASSERT_TRUE(m_window.abortAction()->isEnabled());
    QElapsedTimer clock;
    clock.start();
    m_window.abortAction()->trigger();
    ASSERT_TRUE(waitUntilDone(5000));
    // The abort must end all three waits well before their 30-second time-outs.
    EXPECT_LT(clock.elapsed(), 2000);
    for (const QString &state : states())
        EXPECT_TRUE(state.startsWith(QStringLiteral("przerwano"))) << state.toStdString();
    EXPECT_FALSE(m_window.abortAction()->isEnabled());
}

// The list sorted by any column; several records marked, taken through the duplicate check and
// saved to files that yaz-marcdump reads back to the same records.
TEST_F(SeveralServers, MarkedRecordsAreSortedTakenAndSaved)
{
    std::vector<Z3950Source> sources{z3950(QStringLiteral("YAZ1"), QStringLiteral("Pierwszy"), m_first.port()),
                                     sru(QStringLiteral("YAZ2"), QStringLiteral("Drugi SRU"), m_second.port())};
    if (Zebra::port() > 0)
        sources.push_back(sru(QStringLiteral("ZEBRASRU"), QStringLiteral("Zebra SRU"), Zebra::port()));
    useSources(sources);
    ASSERT_TRUE(m_window.chooseGroup(QStringLiteral("Wszystkie")));
    search(QStringLiteral("Q.1|!|T.1|perl|"));
    ASSERT_TRUE(waitUntilDone(15000));
    ASSERT_GE(m_window.parallelResults()->count(), 6);

    // Sorted by title, Polish order; by year from the tool bar, then descending.
    m_window.sortResults(ResultColumn::Title);
    QStringList titles = shown(ResultColumn::Title);
    QStringList expected = titles;
    QCollator collator(QLocale(QLocale::Polish, QLocale::Poland));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    // Empty titles go after the others; the rest are in Polish, case-insensitive, numeric order.
    // The window's order is already stable-sorted by this rule only if this sort leaves it
    // unchanged.
    std::stable_sort(expected.begin(), expected.end(), [&](const QString &a, const QString &b) {
        return a.isEmpty() != b.isEmpty() ? b.isEmpty() : collator.compare(a, b) < 0;
    });
    EXPECT_EQ(titles, expected);
    auto *sortChoice = m_window.findChild<QComboBox *>();
    ASSERT_TRUE(sortChoice);
    EXPECT_EQ(sortChoice->currentText(), QStringLiteral("tytuł"));
    // setCurrentIndex() does not emit activated(), which Qt emits only on a user's choice, so the
    // signal is emitted by hand.
    sortChoice->setCurrentIndex(sortChoice->findText(QStringLiteral("rok")));
    emit sortChoice->activated(sortChoice->currentIndex());
    QStringList years = shown(ResultColumn::Year);
    // Years without a value are dropped, so their place in the order is not checked; the rest are
    // compared as strings.
    years.removeAll(QString());
    EXPECT_TRUE(std::is_sorted(years.begin(), years.end())) << years.join(u' ').toStdString();
    m_window.sortResults(ResultColumn::Year, false);
    years = shown(ResultColumn::Year);
    years.removeAll(QString());
    EXPECT_TRUE(std::is_sorted(years.rbegin(), years.rend())) << years.join(u' ').toStdString();
    m_window.sortResults(ResultColumn::Source);
    QStringList names = shown(ResultColumn::Source);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    // The browser shows the list in that order.
    LMserwer &list = m_window.browser()->source();
    EXPECT_TRUE(list.lines(QStringLiteral("1"))->front().startsWith(QStringLiteral("1. [") + names.front() + u']'));

    // Three marked, the first and the last of the list that have a control number and one between;
    // each taken asks.
    QStringList numbered;
    // Places are the list's keys from "1"; only records with a 001 can be found by control number
    // in the check.
    for (int place = 1; place <= m_window.parallelResults()->count(); ++place) {
        const ParallelSearch::Hit &hit = m_window.parallelResults()->hit(m_window.parallelResults()->hitOf(QString::number(place)));
        const std::optional<MarcRecord> record = TargetRecords::marcRecord(hit.record);
        if (record && record->field(QStringLiteral("001")))
            numbered << QString::number(place);
    }
    ASSERT_GE(numbered.size(), 3);
    // The first, middle and last numbered records: e.g. with places 2, 4, 5, 7 the keys are "2",
    // "5" and "7".
    const QStringList keys{numbered.front(), numbered[numbered.size() / 2], numbered.back()};
    for (const QString &key : keys)
        list.action(key, ResultMarks::action());
    EXPECT_TRUE(m_window.statusText()->text().endsWith(QStringLiteral("; zaznaczono: 3"))) << m_window.statusText()->text().toStdString();
    // setServices() replaces the whole set, so the source list is given again along with the
    // catalogue, and opened records are now logged by their 001.
    TOknoZ3950::Services services;
    services.sources = [this] { return m_sources; };
    services.openRecord = [this](my_record &record, const QString &name) {
        m_opened << name + u' ' + record.get_value(QStringLiteral("001Z.1.1.1.1"));
        return true;
    };
    services.catalogue = std::make_shared<CatalogueWithEveryRecord>();
    m_window.setServices(services);
    // Answered in the order the records are taken: the first shown, the second skipped, the third
    // added as new.
    std::vector<DuplicateAction> answers{DuplicateAction::Show, DuplicateAction::Skip, DuplicateAction::AddAsNew};
    int asked = 0;
    m_window.duplicateDialog = [&](const my_record &, const std::vector<FoundDuplicate> &found) {
        EXPECT_EQ(found.at(0).number, QStringLiteral("U7"));
        return DuplicateAnswer{answers.at(std::size_t(asked++)), 0};
    };
    EXPECT_TRUE(m_window.takeAction()->isEnabled());
    m_window.takeAction()->trigger();
    EXPECT_EQ(asked, 3);
    // The skipped record is not opened, so only two of the three are.
    ASSERT_EQ(m_opened.size(), 2) << m_opened.join(u'\n').toStdString();
    const ParallelResultSource &results = *m_window.parallelResults();
    const auto importName = [&](const QString &key) {
        const ParallelSearch::Hit &hit = results.hit(results.hitOf(key));
        // An import name is "#UZ3950-", the source's id, "-" and the hit's position; e.g. YAZ1 at
        // position 3 gives "#UZ3950-YAZ1-3".
        return QStringLiteral("#UZ3950-") + m_sources[std::size_t(hit.target)].id + u'-' + QString::number(hit.position);
    };
    EXPECT_TRUE(m_opened[0].startsWith(importName(keys[0]) + u' ')) << m_opened[0].toStdString();
    // The record added as new is logged with " * nowy rekord *" right after its import name.
    EXPECT_TRUE(m_opened[1].startsWith(importName(keys[2]) + QStringLiteral(" * nowy rekord *"))) << m_opened[1].toStdString();

    // Saved: the marked records, in the order shown, as ISO 2709 in UTF-8 and in MARC-8, and as
    // MARC XML; yaz-marcdump reads each back to the same fields.
    std::vector<MarcRecord> marked;
    for (int hit : results.markedInOrder())
        marked.push_back(*TargetRecords::marcRecord(results.hit(hit).record));
    QTemporaryDir dir;
    struct Case {
        TOknoZ3950::SaveChoice choice;
        QStringList read;
    };
    const Case cases[] = {
        {{dir.filePath(QStringLiteral("utf8.mrc")), MarcFileWriter::Layout::Iso2709, MarcEncoding::Utf8},
         {QStringLiteral("-i"), QStringLiteral("marc"), QStringLiteral("-f"), QStringLiteral("utf-8"), QStringLiteral("-t"), QStringLiteral("utf-8")}},
        {{dir.filePath(QStringLiteral("marc8.mrc")), MarcFileWriter::Layout::Iso2709, MarcEncoding::Marc8},
         {QStringLiteral("-i"), QStringLiteral("marc"), QStringLiteral("-f"), QStringLiteral("marc-8"), QStringLiteral("-t"), QStringLiteral("utf-8")}},
        {{dir.filePath(QStringLiteral("wyniki.xml")), MarcFileWriter::Layout::MarcXml, MarcEncoding::Utf8}, {QStringLiteral("-i"), QStringLiteral("marcxml")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.choice.path.toStdString());
        // Cleared so that exactly one message, this save's, is counted.
        m_messages.clear();
        // The dialog is replaced by one that returns this case's path, layout and encoding.
        m_window.saveDialog = [&c] { return std::optional<TOknoZ3950::SaveChoice>(c.choice); };
        m_window.saveAction()->trigger();
        ASSERT_EQ(m_messages.texts().size(), 1);
        EXPECT_EQ(m_messages.texts()[0], QStringLiteral("Zapisano w pliku \"%1\" rekordów: 3").arg(c.choice.path));
        const std::vector<MarcRecord> back = marcdump(c.choice.path, c.read);
        ASSERT_EQ(back.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(back[i].fields, marked[i].fields) << i;
            EXPECT_EQ(back[i].leader.at(9), u'a') << i; // read back as the UTF-8 it now is
        }
    }
    // Marked off, the record under the cursor is the one saved.
    m_window.markAll(false);
    m_window.browser()->select_key(QStringLiteral("2"));
    const QString one = dir.filePath(QStringLiteral("jeden.mrc"));
    ASSERT_TRUE(m_window.saveRecords({one, MarcFileWriter::Layout::Iso2709, MarcEncoding::Utf8}));
    // Only the record under the cursor is written once nothing is marked.
    const std::vector<MarcRecord> single = marcdump(one, {QStringLiteral("-i"), QStringLiteral("marc")});
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0].fields, TargetRecords::marcRecord(results.hit(results.hitOf(QStringLiteral("2"))).record)->fields);
}

// An SRU server chosen alone is asked as several are: the panel shows it, and it has no scan.
TEST_F(SeveralServers, AnSruServerAlone)
{
    Z3950Source alone = sru(QStringLiteral("SRU"), QStringLiteral("Tylko SRU"), m_first.port());
    // Without a group this source is not in "Wszystkie"; as the first source it becomes the
    // current one.
    alone.group.clear();
    useSources({alone, z3950(QStringLiteral("YAZ"), QStringLiteral("Z39.50"), m_second.port())});
    ASSERT_TRUE(m_window.currentSource());
    EXPECT_EQ(m_window.currentSource()->id, QStringLiteral("SRU"));
    // An SRU server alone still goes through the several-servers search.
    EXPECT_TRUE(m_window.searchesTogether());
    // Scanning an SRU source gives nothing and sets the error text.
    EXPECT_EQ(m_window.scan({u'!', QStringLiteral("a")}), std::nullopt);
    EXPECT_EQ(m_window.lastError(), QStringLiteral("Serwer nie realizuje usługi SCAN"));
    search(QStringLiteral("Q.1|!|T.1|7|"));
    ASSERT_TRUE(waitUntilDone(10000));
    ASSERT_EQ(m_window.statusPanel()->rowCount(), 1);
    EXPECT_TRUE(states()[0].startsWith(QStringLiteral("gotowe, znaleziono "))) << states()[0].toStdString();
    // Column 1 of the panel shows the SRU address.
    EXPECT_EQ(m_window.statusPanel()->item(0, 1)->text(), alone.server.host);
    EXPECT_GT(m_window.parallelResults()->count(), 0);
    // The single-server client is never connected for this search.
    EXPECT_FALSE(m_window.client().isConnected());
    // No record is marked, and one record is taken.
    EXPECT_TRUE(m_window.takeRecords());
    EXPECT_EQ(m_opened.size(), 1);
    // The Z39.50 server alone again: one server's search, the panel gone.
    ASSERT_TRUE(m_window.chooseSource(QStringLiteral("YAZ")));
    EXPECT_FALSE(m_window.searchesTogether());
    EXPECT_FALSE(m_window.parallelSearch());
    // Choosing the Z39.50 server drops the parallel search and hides the panel.
    EXPECT_FALSE(m_window.statusPanel()->isVisible());
}

// One server's results sort, mark, take and save as well.
TEST_F(SeveralServers, OneServersResultsToo)
{
    useSources({z3950(QStringLiteral("YAZ"), QStringLiteral("Jeden"), m_first.port())});
    search(QStringLiteral("Q.1|!|T.1|25|"));
    ASSERT_TRUE(m_window.browser());
    EXPECT_FALSE(m_window.statusPanel()->isVisible());
    Z3950ResultSource &results = m_window.results();
    m_window.sortResults(ResultColumn::Title);
    std::vector<int> order = results.positionsInOrder();
    // Only the first 20 of the 25 found are fetched at first.
    ASSERT_EQ(order.size(), 20u);
    QStringList titles;
    for (int position : order)
        titles << ResultColumns::text(results.targetRecord(position), ResultColumn::Title);
    QStringList sorted = titles;
    std::stable_sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(titles, sorted);
    LMserwer &list = m_window.browser()->source();
    // Keys in a single server's list are record positions, so the first shown is the first
    // position in the sort order.
    EXPECT_EQ(list.first(), QString::number(order.front()));
    // More records join the order.
    list.action(Z3950ResultSource::moreKey(), QStringLiteral("*"));
    // Fetching more brings all 25 into the sorted order.
    EXPECT_EQ(m_window.results().positionsInOrder().size(), 25u);
    list.action(QString::number(order[0]), ResultMarks::action());
    list.action(QString::number(order[1]), ResultMarks::action());
    // Marks are listed in the list's order.
    EXPECT_EQ(results.markedInOrder(), (std::vector<int>{order[0], order[1]}));
    EXPECT_TRUE(m_window.takeRecords());
    EXPECT_EQ(m_opened.size(), 2);
    // With one server, the import name has no source id: "#UZ3950-" and the position.
    EXPECT_TRUE(m_opened[0].startsWith(QStringLiteral("#UZ3950-%1 ").arg(order[0]))) << m_opened[0].toStdString();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dwa.xml"));
    ASSERT_TRUE(m_window.saveRecords({path, MarcFileWriter::Layout::MarcXml, MarcEncoding::Utf8}));
    const std::vector<MarcRecord> back = marcdump(path, {QStringLiteral("-i"), QStringLiteral("marcxml")});
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].fields, TargetRecords::marcRecord(results.targetRecord(order[1]))->fields);
    // A new search forgets the marks, and keeps the order asked for.
    search(QStringLiteral("Q.1|!|T.1|5|"));
    // The new search clears the marks but keeps the Title sort.
    EXPECT_EQ(results.marks().count(), 0);
    EXPECT_EQ(results.sortColumn(), ResultColumn::Title);
}

// The choice of several servers is remembered and found again by a window opened later.
TEST_F(SeveralServers, TheChoiceIsRememberedAcrossWindows)
{
    useSources({z3950(QStringLiteral("A"), QStringLiteral("A"), m_first.port()), z3950(QStringLiteral("B"), QStringLiteral("B"), m_second.port()),
                sru(QStringLiteral("C"), QStringLiteral("C"), m_second.port())});
    // The choice is made once as the whole group and once as two servers.
    for (const bool group : {true, false}) {
        if (group)
            ASSERT_TRUE(m_window.chooseGroup(QStringLiteral("Wszystkie")));
        else
            ASSERT_TRUE(m_window.chooseServers({QStringLiteral("C"), QStringLiteral("A")}));
        TOknoZ3950 later;
        TOknoZ3950::Services services;
        services.sources = [this] { return m_sources; };
        later.setServices(services);
        // A new window gets the first window's settings and must find the same choice from them.
        later.setSettings(m_window.settings());
        later.reloadSources();
        QStringList ids;
        for (const Z3950Source &source : later.chosenSources())
            ids << source.id;
        // The chosen servers follow the source list's order, A before C, although C was named
        // first.
        EXPECT_EQ(ids, group ? QStringList({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}) : QStringList({QStringLiteral("A"), QStringLiteral("C")}));
        // With several servers chosen, there is no single current source.
        EXPECT_FALSE(later.currentSource());
        QStringList checked;
        for (QAction *action : later.sourceMenu()->actions())
            if (action->isChecked())
                checked << action->text();
        EXPECT_EQ(checked, QStringList(group ? QStringLiteral("Cała grupa „Wszystkie”") : QStringLiteral("Kilka serwerów…")));
    }
}

// "Lista serwerów": servers added, changed and removed in the list file, the source menu after it.
TEST(Z3950ServerListInTheWindow, AddedChangedAndRemoved)
{
    MessageCapture messages;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("z3950.ini"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file has Windows line endings; z_serwisu=1 marks YAZ as an entry from the service.
    file.write("[YAZ]\r\nnazwa=Serwer testowy\r\nip=127.0.0.1\r\nport=2100\r\ngrupa=Lokalne\r\nz_serwisu=1\r\n");
    file.close();
    TOknoZ3950 window;
    TOknoZ3950::Services services;
    services.sources = [path] {
        std::vector<Z3950Source> sources;
        const Z3950ServerList list = Z3950ServerList::fromFile(path);
        for (const Z3950ServerEntry &entry : list.entries())
            sources.push_back({entry.id, entry.group, entry.server});
        return sources;
    };
    window.setServices(services);
    window.reloadSources();
    // Without a list file there is nothing to edit, so the action stays off.
    EXPECT_FALSE(window.serverListAction()->isEnabled()); // no file to edit
    services.listFile = path;
    window.setServices(services);
    ASSERT_TRUE(window.serverListAction()->isEnabled());

    Z3950ServerFields added;
    added.name = QStringLiteral("Katalog SRU");
    added.host = QStringLiteral("http://127.0.0.1:9/Default");
    added.group = QStringLiteral("Lokalne");
    const std::optional<QString> id = window.addServer(added);
    ASSERT_EQ(id, QStringLiteral("LOKALNY_KATALOG_SRU"));
    // The first menu entry is the "Lokalne" group's submenu: YAZ, then the new server.
    QMenu *group = window.sourceMenu()->actions().at(0)->menu();
    ASSERT_TRUE(group);
    ASSERT_EQ(group->actions().size(), 2);
    EXPECT_EQ(group->actions().at(1)->text(), QStringLiteral("Katalog SRU"));

    Z3950ServerFields yaz = *ServerListEdit::fieldsOf(path, QStringLiteral("YAZ"));
    yaz.timeout = QStringLiteral("5");
    ASSERT_TRUE(window.changeServer(QStringLiteral("YAZ"), yaz));
    const Z3950ServerList list = Z3950ServerList::fromFile(path);
    ASSERT_EQ(list.entries().size(), 2u);
    EXPECT_EQ(list.entries()[0].server.timeoutSeconds, 5);
    // After the change, YAZ is no longer marked as from the service.
    EXPECT_FALSE(list.entries()[0].fromService);
    EXPECT_FALSE(list.entries()[1].fromService);
    // A wrong field is told and nothing changes.
    yaz.port = QStringLiteral("0");
    // Port 0 is outside 1 to 65535, so the change is refused with a message.
    EXPECT_FALSE(window.changeServer(QStringLiteral("YAZ"), yaz));
    EXPECT_EQ(messages.texts().back(), QStringLiteral("Port musi być liczbą od 1 do 65535"));

    // The dialog of the list: where each server came from; "Usuń" asks first.
    window.serverDialog = [](const Z3950ServerFields &initial, bool isNew) {
        EXPECT_FALSE(isNew);
        Z3950ServerFields changed = initial;
        changed.name = QStringLiteral("Zmieniony");
        return std::optional<Z3950ServerFields>(changed);
    };
    bool checked = false;
    // Queued for when editServerList() runs the modal dialog's event loop; it then works the
    // dialog and closes it.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<ServerListDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no list dialog";
            return;
        }
        ASSERT_EQ(dialog->tree()->topLevelItemCount(), 2);
        // Column 3 says where each server came from; the added server is "dodany tutaj".
        EXPECT_EQ(dialog->tree()->topLevelItem(1)->text(3), QStringLiteral("dodany tutaj"));
        EXPECT_EQ(dialog->tree()->topLevelItem(1)->text(1), QStringLiteral("http://127.0.0.1:9/Default"));
        dialog->tree()->setCurrentItem(dialog->tree()->topLevelItem(1));
        dialog->changeServer();
        EXPECT_EQ(dialog->tree()->topLevelItem(1)->text(0), QStringLiteral("Zmieniony"));
        // The first removal is answered "no" and leaves both servers.
        messages.answerWith(Messages::kNo);
        dialog->removeServer();
        EXPECT_EQ(dialog->tree()->topLevelItemCount(), 2);
        messages.answerWith(Messages::kYes);
        dialog->removeServer();
        EXPECT_EQ(messages.texts().back(), QStringLiteral("Czy usunąć serwer „Zmieniony” z listy?"));
        EXPECT_EQ(dialog->tree()->topLevelItemCount(), 1);
        checked = true;
        dialog->accept();
    });
    window.editServerList();
    EXPECT_TRUE(checked);
    // The removal reached the file and the menu.
    EXPECT_EQ(Z3950ServerList::fromFile(path).entries().size(), 1u);
    EXPECT_EQ(window.sourceMenu()->actions().at(0)->menu()->actions().size(), 1);
}

TEST(Z3950ServerDialog, SaysWhatIsWrongAndKeepsTheFields)
{
    Z3950ServerFields fields;
    fields.name = QStringLiteral("NUKAT");
    fields.host = QStringLiteral("z3950.example.org");
    fields.port = QStringLiteral("210");
    fields.syntax = QStringLiteral("1.2.840.10003.5.109.10");
    fields.charset = QStringLiteral("marc-8");
    fields.group = QStringLiteral("Polska");
    ServerDialog dialog(fields, false, {QStringLiteral("Polska"), QStringLiteral("Świat")});
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Serwer Z39.50"));
    EXPECT_EQ(dialog.fields(), fields);
    fields.timeout = QStringLiteral("dużo");
    dialog.setFields(fields);
    // A non-numeric time-out is refused and the reason is shown in the problem label.
    EXPECT_FALSE(dialog.tryAccept());
    EXPECT_EQ(dialog.problemLabel()->text(), QStringLiteral("Czas oczekiwania musi być liczbą sekund od 1 do 3600"));
    fields.timeout = QStringLiteral("45");
    dialog.setFields(fields);
    EXPECT_TRUE(dialog.tryAccept());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(Z3950ServerTickDialog, TicksByServerAndByGroup)
{
    std::vector<Z3950Source> list(3);
    list[0] = {QStringLiteral("A"), QStringLiteral("Polska"), {}};
    list[1] = {QStringLiteral("B"), QString(), {}};
    list[2] = {QStringLiteral("C"), QStringLiteral("Polska"), {}};
    ServerTickDialog dialog(list, {QStringLiteral("B")});
    EXPECT_EQ(dialog.ticked(), QStringList{QStringLiteral("B")});
    QTreeWidgetItem *group = dialog.tree()->topLevelItem(0);
    ASSERT_EQ(group->text(0), QStringLiteral("Polska"));
    group->setCheckState(0, Qt::Checked); // the whole group
    // Ticking the group ticks A and C; B stays ticked and is listed after the group's servers.
    EXPECT_EQ(dialog.ticked(), (QStringList{QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("B")}));
}

TEST(Z3950RecordFile, TheTypeChosenDecidesTheLayout)
{
    EXPECT_EQ(RecordFileDialog::filters().size(), 3);
    const RecordFileChoice marc8 = RecordFileDialog::choiceFor(QStringLiteral("/tmp/wyniki"), 1);
    // Index 1 is ISO 2709 in MARC-8; a path without an extension gets ".mrc".
    EXPECT_EQ(marc8.path, QStringLiteral("/tmp/wyniki.mrc"));
    EXPECT_EQ(marc8.layout, MarcFileWriter::Layout::Iso2709);
    EXPECT_EQ(marc8.encoding, MarcEncoding::Marc8);
    const RecordFileChoice xml = RecordFileDialog::choiceFor(QStringLiteral("/tmp/wyniki.dat"), 2);
    // An extension already given is kept, even one that does not match the chosen type.
    EXPECT_EQ(xml.path, QStringLiteral("/tmp/wyniki.dat"));
    EXPECT_EQ(xml.layout, MarcFileWriter::Layout::MarcXml);
}

} // namespace
