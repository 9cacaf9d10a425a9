// The authority-file window's search as the user types. When the typing pauses the window asks the
// server for the first heading at or after the text (GetFirstEntry), and the list then stands on
// that heading, selected and centred. Against a development server of its own, measured:
//   - the server's answer alone: the GetFirstEntry exchange for each text typed;
//   - the client's work after the answer: the list laid out around the heading, the heading
//     selected (its values read into "Znalezione hasło") and the visible cells painted, over the
//     same headings held in memory, so that no exchange counts;
//   - the whole step as the window takes it: the answer, the neighbours' entries fetched to fill
//     the list, the selection and the painting.
// The goal: the first screen within one 16 ms frame after the answer arrives.
#include "browse/authority/AuthorityLookup.h"
#include "browse/authority/KHWserwer.h"
#include "browse/authoritygui/AuthorityWindows.h"
#include "browse/gui/LMBrowser.h"
#include "browse/gui/PictureCache.h"
#include "session/catalogue/vesk_files.h"

#include "RatioReporter.h"
#include "BenchServer.h"

#include <QApplication>
#include <QHash>
#include <QLineEdit>
#include <QPixmap>
#include <QTemporaryDir>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr double kFrameMilliseconds = 16.0;
constexpr int kMostHeadings = 20000;
constexpr int kTypedHeadings = 8; // headings typed letter by letter, spread over the list
constexpr int kLettersTyped = 6;

vesk_files &catalogue()
{
    static vesk_files opened;
    if (!opened.ready())
        opened.open({QStringLiteral("127.0.0.1"), benchServer().port(), {}, true, QString(), {}, {}, true, 0, {}});
    return opened;
}

qint32 headingFormat()
{
    return KHWserwer::headingFormat(catalogue());
}

// The name headings of the demo catalogue, as one tab of an authority file.
vesk_KHW nameHeadings()
{
    return {QStringLiteral("Hasła"), QStringLiteral("A"), {{QStringLiteral("Osoby"), 22, 2, QStringLiteral("A")}}};
}

KHWserwer serverSource()
{
    return KHWserwer(KHWserwer::authorityFileCursor(catalogue().client(), nameHeadings().indexes.front(), headingFormat()));
}

// The heading list read once from the server, answered from memory: the browser's steps cost no
// exchange. Selecting an entry does what the window does with it: its values are read for
// "Znalezione hasło".
class PreparedHeadings : public LMserwer
{
public:
    struct Entry {
        QString key;
        QStringList lines;
        QString displayLine;
        QString fallbackHeading;
    };

    explicit PreparedHeadings(std::vector<Entry> entries) : m_entries(std::move(entries))
    {
        for (int i = 0; i < int(m_entries.size()); ++i)
            m_at.insert(m_entries[std::size_t(i)].key, i);
    }

    void setFoundEdit(QLineEdit *found) { m_found = found; }
    int size() const { return int(m_entries.size()); }
    const Entry &entry(int i) const { return m_entries[std::size_t(i)]; }
    bool has(const QString &key) const { return m_at.contains(key); }

    std::optional<QString> first() override { return keyAt(0); }
    std::optional<QString> last() override { return keyAt(size() - 1); }
    std::optional<QString> next(const QString &key) override { return step(key, 1); }
    std::optional<QString> previous(const QString &key) override { return step(key, -1); }
    std::optional<QStringList> lines(const QString &key) override
    {
        const auto it = m_at.constFind(key);
        if (it == m_at.constEnd())
            return std::nullopt;
        return entry(*it).lines;
    }
    void action(const QString &key, const QString &action) override
    {
        const auto it = m_at.constFind(key);
        if (action != QLatin1String("!") || it == m_at.constEnd())
            return;
        const AuthoritySelection selection =
            AuthoritySelection::of(entry(*it).displayLine, entry(*it).fallbackHeading, HeadingResult::Full);
        if (m_found)
            m_found->setText(selection.found);
    }

private:
    std::optional<QString> keyAt(int i) const
    {
        if (i < 0 || i >= size())
            return std::nullopt;
        return entry(i).key;
    }
    std::optional<QString> step(const QString &key, int by) const
    {
        const auto it = m_at.constFind(key);
        return it == m_at.constEnd() ? std::nullopt : keyAt(*it + by);
    }

    std::vector<Entry> m_entries;
    QHash<QString, int> m_at;
    QLineEdit *m_found = nullptr;
};

// What the benchmarks share, read from the server once: the headings, the texts a user types
// (the first letters of a few headings spread over the list, one letter more each time) and the
// server's answer to each.
struct Typing {
    std::vector<PreparedHeadings::Entry> headings;
    QStringList texts;
    QStringList answers;
    QSize browserSize;
    int cellHeight = 0;
    QString error;
};

const Typing &typing()
{
    static const Typing prepared = [] {
        Typing t;
        if (!catalogue().ready()) {
            t.error = QStringLiteral("the catalogue did not open");
            return t;
        }
        KHWserwer source = serverSource();
        for (std::optional<QString> key = source.first(); key && int(t.headings.size()) < kMostHeadings;
             key = source.next(*key)) {
            PreparedHeadings::Entry entry{*key, source.lines(*key).value_or(QStringList()), source.displayLine(*key),
                                          source.fallbackHeading(*key)};
            t.headings.push_back(entry);
        }
        if (t.headings.size() < 2) {
            t.error = QStringLiteral("the heading list is empty");
            return t;
        }
        for (int i = 0; i < kTypedHeadings; ++i) {
            const QString heading = t.headings[t.headings.size() * std::size_t(i) / kTypedHeadings].fallbackHeading.toLower();
            for (int letters = 1; letters <= kLettersTyped && letters <= heading.size(); ++letters)
                t.texts << heading.left(letters);
        }
        for (const QString &text : t.texts) {
            const std::optional<QString> answer = source.go_from(text);
            if (!answer) {
                t.error = QStringLiteral("no heading follows \"%1\"").arg(text);
                return t;
            }
            t.answers << *answer;
        }
        // The list's size and cell height as the window shows them.
        TOknoKHW window(catalogue().client(), headingFormat(), nameHeadings(), HeadingResult::Full, QString(), {});
        window.show();
        QApplication::processEvents();
        t.browserSize = window.browser()->size();
        t.cellHeight = window.browser()->cellHeight();
        return t;
    }();
    return prepared;
}

bool ready(benchmark::State &state)
{
    if (!typing().error.isEmpty()) {
        static const std::string message = typing().error.toStdString();
        state.SkipWithError(message.c_str());
        return false;
    }
    return true;
}

// The server's answer alone: one GetFirstEntry exchange a text typed.
void ServerAnswer(benchmark::State &state)
{
    if (!ready(state))
        return;
    KHWserwer source = serverSource();
    const QStringList &texts = typing().texts;
    qsizetype i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(source.go_from(texts[i++ % texts.size()]));
    state.counters["headings"] = double(typing().headings.size());
    state.counters["texts"] = double(texts.size());
}

// From the answer's arrival to the first screen drawn, with no exchange: the list laid out around
// the answer, the answer selected and the list with "Znalezione hasło" painted.
void ClientFirstScreen(benchmark::State &state)
{
    if (!ready(state))
        return;
    const Typing &t = typing();
    PreparedHeadings source(t.headings);
    for (const QString &answer : t.answers)
        if (!source.has(answer)) {
            state.SkipWithError("an answer is not among the headings read");
            return;
        }
    QWidget screen;
    auto *browser = new LMBrowser(source, false, source.first(), t.cellHeight, &screen);
    auto *found = new QLineEdit(&screen);
    found->setReadOnly(true);
    source.setFoundEdit(found);
    browser->setGeometry(0, 0, t.browserSize.width(), t.browserSize.height());
    found->setGeometry(0, t.browserSize.height() + 4, t.browserSize.width(), found->sizeHint().height());
    screen.resize(t.browserSize.width(), t.browserSize.height() + found->sizeHint().height() + 8);
    screen.show();
    QApplication::processEvents();
    browser->relayout();
    qsizetype i = 0;
    for (auto _ : state) {
        const QString &key = t.answers[i++ % t.answers.size()];
        browser->go_to(key);
        browser->select_key(key);
        const QPixmap drawn = screen.grab();
        benchmark::DoNotOptimize(drawn.cacheKey());
    }
    if (browser->selectedKey() != t.answers[(i - 1) % t.answers.size()] || found->text().isEmpty())
        state.SkipWithError("the answer was not selected");
    state.counters["cells"] = double(browser->cells().size());
}

// The whole step in the window itself: the answer, the neighbours fetched from the server, the
// selection and the painting.
void WholeStepInWindow(benchmark::State &state)
{
    if (!ready(state))
        return;
    const Typing &t = typing();
    TOknoKHW window(catalogue().client(), headingFormat(), nameHeadings(), HeadingResult::Full, QString(), {});
    window.show();
    QApplication::processEvents();
    QLineEdit *search = window.searchEdit();
    qsizetype i = 0;
    for (auto _ : state) {
        search->setText(t.texts[i++ % t.texts.size()]);
        emit search->returnPressed(); // as when the typing pause ends: the search runs at once
        const QPixmap drawn = window.grab();
        benchmark::DoNotOptimize(drawn.cacheKey());
    }
    if (window.browser()->selectedKey() != t.answers[(i - 1) % t.answers.size()])
        state.SkipWithError("the window did not stand on the answer");
}

} // namespace

BENCHMARK(ServerAnswer)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ClientFirstScreen)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WholeStepInWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir pictures;
    PictureCache::instance().setFolder(pictures.path());
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double server = reporter.time("ServerAnswer/real_time");
    const double client = reporter.time("ClientFirstScreen/real_time");
    const double whole = reporter.time("WholeStepInWindow/real_time");
    if (server > 0)
        std::printf("server answer (GetFirstEntry): %.3f ms\n", server);
    if (client > 0) {
        std::printf("client work from the answer to the first screen: %.3f ms; within one 16 ms frame: %s\n", client,
                    client <= kFrameMilliseconds ? "yes" : "no");
        std::printf("client work / one 16 ms frame: %.2f\n", client / kFrameMilliseconds);
    }
    if (client > 0 && server > 0)
        std::printf("client work / server answer: %.2f\n", client / server);
    if (whole > 0 && server > 0) {
        const double afterAnswer = whole - server;
        std::printf("whole step in the window: %.3f ms; after the answer (neighbours fetched, drawn): %.3f ms; "
                    "within one 16 ms frame: %s\n",
                    whole, afterAnswer, afterAnswer <= kFrameMilliseconds ? "yes" : "no");
        std::printf("whole step / server answer: %.2f\n", whole / server);
    }
    benchmark::Shutdown();
    return 0;
}
