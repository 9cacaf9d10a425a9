/*
 * Checks the pure rules that turn a parsed catalogue description into menus: the view menu of
 * presentation formats, the report menu and its panel buttons, the elementary criteria, the
 * program menu, record kinds and the browser popup. Each test builds a CatalogueDescription from a
 * brace-notation structure with describe(), hands one of its lists to a builder and compares the
 * result. Results are often flattened to text by captionsOf() or outline(), so one equality checks
 * a whole menu, including its order. No window or server is involved, and no test depends on
 * another's state.
 */
#include "session/catalogue/DescriptionLoader.h"
#include "app/katalog/rules/BrowserPopup.h"
#include "app/katalog/rules/CriteriaMenu.h"
#include "app/katalog/rules/MainWindowState.h"
#include "app/katalog/rules/ProgramMenu.h"
#include "app/katalog/rules/RecordKinds.h"
#include "app/katalog/rules/ReportMenu.h"
#include "app/katalog/rules/ViewMenu.h"

#include "MainWindowTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Parses the structure with no extra source (nullptr) and returns the description as the loader
// left it. A parse failure is recorded as a non-fatal EXPECT with the loader's error text, so the
// test goes on and fails again at its first comparison rather than stopping here.
CatalogueDescription describe(const QString &structure)
{
    CatalogueDescription description;
    QString error;
    EXPECT_TRUE(DescriptionLoader::fromStructure(structure, nullptr, description, error)) << error.toStdString();
    return description;
}

// Keeps the menu's order, so a comparison with a QStringList also checks which item comes first.
QStringList captionsOf(const QList<ViewMenu::Item> &items)
{
    QStringList captions;
    for (const ViewMenu::Item &item : items)
        captions << item.caption;
    return captions;
}

// A report menu as text: "[group]" then its reports indented, a report "name" or, without a
// window, "name: scope, scope, scope".
QStringList outline(const ReportMenu &menu)
{
    // A report with a window shows its caption alone; one without gets its scope captions joined
    // by ", ", for example Lista with three scopes.
    const auto line = [](const ReportMenu::Report &report) {
        QString text = report.caption;
        if (!report.hasWindow) {
            QStringList scopes;
            for (ReportScope scope : report.scopes)
                scopes << ReportScopeCaption(scope);
            text += QStringLiteral(": ") + scopes.join(QStringLiteral(", "));
        }
        return text;
    };
    QStringList lines;
    for (const ReportMenu::Entry &entry : menu.entries()) {
        // A group prints a bracketed header, then each of its reports indented by two spaces, in
        // the order the menu holds them.
        if (entry.isGroup) {
            lines << QLatin1Char('[') + entry.caption + QLatin1Char(']');
            for (const ReportMenu::Report &report : entry.reports)
                lines << QStringLiteral("  ") + line(report);
        } else {
            // An entry that is not a group is shown by its first report alone.
            lines << line(entry.reports.front());
        }
    }
    return lines;
}

// The same text form for the program menu. A plain entry prints the caption of its first item. A
// submenu prints "[caption]" and then each item indented by two spaces.
QStringList outline(const ProgramMenu &menu)
{
    QStringList lines;
    for (const ProgramMenu::Entry &entry : menu.entries()) {
        if (!entry.isSubmenu) {
            lines << entry.items.front().caption;
            continue;
        }
        lines << QLatin1Char('[') + entry.caption + QLatin1Char(']');
        for (const ProgramMenu::Item &item : entry.items)
            lines << QStringLiteral("  ") + item.caption;
    }
    return lines;
}

// Four formats of three types: prezentacja with ids 1 and 3, drzewo with id 2 and eksport with id
// 4. The view menu tests use them to see which type reaches which list.
const QString kFormats = QStringLiteral("{f={nam=Opis pełny}{typ=prezentacja}{id=1}}"
                                        "{f={nam=Drzewo powiązań}{typ=drzewo}{id=2}}"
                                        "{f={nam=MARC}{typ=prezentacja}{id=3}}"
                                        "{f={nam=Eksport}{typ=eksport}{id=4}}");

} // namespace

// --- "Widok" ------------------------------------------------------------------------------------

TEST(ViewMenu, ShowsOnlyPresentationFormatsAndHandsTreesToTheLinksWindow)
{
    // Only the prezentacja formats become items, in description order, so MARC is item 1 with
    // format id 3. The drzewo format goes to linkFormats(), the eksport one to neither list, and
    // the first item is current from the start.
    const ViewMenu menu = ViewMenu::build(describe(kFormats).formats);
    EXPECT_EQ(captionsOf(menu.items()), (QStringList{QStringLiteral("Opis pełny"), QStringLiteral("MARC")}));
    EXPECT_EQ(menu.items()[1].formatId, 3);
    ASSERT_EQ(menu.linkFormats().size(), 1);
    EXPECT_EQ(menu.linkFormats()[0].name, QStringLiteral("Drzewo powiązań"));
    EXPECT_EQ(menu.current(), 0);
    EXPECT_EQ(menu.currentFormatId(), 1);
}

TEST(ViewMenu, KeepsTheRememberedFormatAfterALoginWhenItStillExists)
{
    ViewMenu before = ViewMenu::build(describe(kFormats).formats);
    // Selecting item 1 and then rebuilding with its caption restores index 1 and format id 3, so
    // the caption, not the index, carries the choice into the new menu.
    before.select(1);
    EXPECT_EQ(before.currentCaption(), QStringLiteral("MARC"));

    const ViewMenu after = ViewMenu::build(describe(kFormats).formats, before.currentCaption());
    EXPECT_EQ(after.current(), 1);
    EXPECT_EQ(after.currentFormatId(), 3);

    // A remembered caption that no longer exists falls back to the first item, not to no
    // selection.
    const ViewMenu gone = ViewMenu::build(describe(kFormats).formats, QStringLiteral("Opis skrócony"));
    EXPECT_EQ(gone.current(), 0);
}

TEST(ViewMenu, WithoutPresentationFormatsNothingIsCurrent)
{
    // With only a drzewo format there are no items, so current() is -1, there is no format id and
    // the caption is empty. select(0) on the empty menu leaves it at -1 instead of pointing past
    // the end.
    ViewMenu menu = ViewMenu::build(describe(QStringLiteral("{f={nam=Drzewo}{typ=drzewo}{id=2}}")).formats);
    EXPECT_TRUE(menu.items().isEmpty());
    EXPECT_EQ(menu.current(), -1);
    EXPECT_FALSE(menu.currentFormatId().has_value());
    EXPECT_TRUE(menu.currentCaption().isEmpty());
    menu.select(0);
    EXPECT_EQ(menu.current(), -1);
}

// --- "Zestawienie" and the reports panel --------------------------------------------------------

TEST(ReportMenu, GroupsByFormatListAndGivesReportsWithoutWindowTheirScopes)
{
    // fat names a group (Karty, Etykiety), win gives a report a window, and lan sets its kind. In
    // the expected outline, Nieznany (lan HTML) and Małe litery (lower-case text) are left out.
    // Each group appears where its first report stands: Karty comes after Lista, even though Karta
    // skrócona comes after Tabela in the description.
    const CatalogueDescription d = describe(QStringLiteral(
        "{r={nam=Lista}{lan=TEXT}{par=P}{id=1}}"
        "{r={nam=Karta}{fat=Karty}{lan=KARTA}{par=P}{id=2}}"
        "{r={nam=Tabela}{lan=TABELA}{win=OKNO}{id=3}}"
        "{r={nam=Karta skrócona}{fat=Karty}{lan=KARTA}{win=OKNO}{id=4}}"
        "{r={nam=Nieznany}{lan=HTML}{par=P}{id=5}}"
        "{r={nam=Małe litery}{lan=text}{par=P}{id=6}}"
        "{r={nam=Naklejki}{fat=Etykiety}{lan=ETYKIETA}{par=P}{id=7}}"
        "{r={nam=Plik}{lan=PLIK}{par=P}{id=8}}"
        "{r={nam=Opis}{lan=FORMAT}{win=OKNO}{id=9}}"));
    const ReportMenu menu = ReportMenu::build(d.reports, QStringLiteral("/obrazki"));
    EXPECT_EQ(outline(menu), (QStringList{
                                 QStringLiteral("Lista: Dla kolekcji zdalnej, Dla kolekcji lokalnej, Wyróżniony rekord"),
                                 QStringLiteral("[Karty]"),
                                 QStringLiteral("  Karta: Dla kolekcji zdalnej, Dla kolekcji lokalnej, Wyróżniony rekord"),
                                 QStringLiteral("  Karta skrócona"),
                                 QStringLiteral("Tabela"),
                                 QStringLiteral("[Etykiety]"),
                                 QStringLiteral("  Naklejki: Dla kolekcji zdalnej, Dla kolekcji lokalnej, Wyróżniony rekord"),
                                 QStringLiteral("Plik: Dla kolekcji zdalnej, Dla kolekcji lokalnej, Wyróżniony rekord"),
                                 QStringLiteral("Opis"),
                             }));
    // entries()[1] is the Karty group and its reports[1] is Karta skrócona. Its report field is 3,
    // its position in d.reports counted from zero, not its id of 4.
    EXPECT_EQ(menu.entries()[1].reports[1].report, 3); // index into the description's reports
    // No report names an icon, so there are no panel buttons.
    EXPECT_TRUE(menu.buttons().isEmpty());
}

TEST(ReportMenu, ReportsWithAnIconGetAPanelButton)
{
    // Only lista.bmp is written, empty, in a fresh temporary folder, so the build sees one
    // existing picture and one missing one (tabela.bmp).
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile picture(folder.filePath(QStringLiteral("lista.bmp")));
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.close();

    const CatalogueDescription d = describe(QStringLiteral(
        "{r={nam=Lista}{lan=TEXT}{ico=lista.bmp}{par=P}{id=1}}"
        "{r={nam=Tabela}{lan=TABELA}{ico=tabela.bmp}{win=OKNO}{id=2}}"
        "{r={nam=Bez ikony}{lan=TABELA}{win=OKNO}{id=3}}"
        "{r={nam=Ukryty}{lan=HTML}{ico=ukryty.bmp}{win=OKNO}{id=4}}"));
    const ReportMenu menu = ReportMenu::build(d.reports, folder.path());
    // Two buttons: Bez ikony has no icon, and Ukryty has lan HTML, like the report the previous
    // test leaves out of the menu, so its icon gives no button either.
    ASSERT_EQ(menu.buttons().size(), 2);

    const ReportMenu::Button &list = menu.buttons()[0];
    EXPECT_EQ(list.hint, QStringLiteral("Lista"));
    EXPECT_EQ(list.picturePath, folder.path() + QStringLiteral("/lista.bmp"));
    // Lista has no window, so its button does not run directly and offers the three scopes. Its
    // picture exists, so there is no missing-picture text.
    EXPECT_FALSE(list.runsDirectly);
    EXPECT_EQ(list.scopes.size(), 3);
    EXPECT_TRUE(ReportMenu::missingPictureText(list).isEmpty());

    const ReportMenu::Button &table = menu.buttons()[1];
    // Tabela has a window, so it runs directly with no scopes. tabela.bmp was never written, so
    // the text names its full path after "Brak pliku ".
    EXPECT_TRUE(table.runsDirectly);
    EXPECT_TRUE(table.scopes.isEmpty());
    EXPECT_EQ(ReportMenu::missingPictureText(table), QStringLiteral("Brak pliku ") + folder.path() + QStringLiteral("/tabela.bmp"));
}

TEST(ReportMenu, PictureFolderWithItsOwnSeparator)
{
    const CatalogueDescription d = describe(QStringLiteral("{r={nam=Lista}{lan=TEXT}{ico=lista.bmp}{par=P}{id=1}}"));
    // A folder that already ends in a backslash gets no second separator, and an empty folder
    // leaves the bare file name; in the previous test, "/" joins folder.path() and the name.
    EXPECT_EQ(ReportMenu::build(d.reports, QStringLiteral("C:\\Vesk\\bmp\\")).buttons()[0].picturePath,
              QStringLiteral("C:\\Vesk\\bmp\\lista.bmp"));
    EXPECT_EQ(ReportMenu::build(d.reports, QString()).buttons()[0].picturePath, QStringLiteral("lista.bmp"));
}

// --- "Elementarne" --------------------------------------------------------------------------------

TEST(CriteriaMenu, LeavesOutCriteriaWithOptionN)
{
    // Ukryte's options WN contain N, so it is dropped and Data becomes the third item. Hasło, with
    // par and act set, is an ordinary question, while Rok, with option W, is not.
    const CatalogueDescription d = describe(QStringLiteral(
        "{q={nam=Hasło}{typ=INDEX}{par=P}{act=A}}{q={nam=Rok}{typ=LICZBA}{opt=W}}{q={nam=Ukryte}{typ=INDEX}{opt=WN}}"
        "{q={nam=Data}{typ=DATA}}"));
    const QList<CriterionItem> items = ElementaryQueryItems(d.criteria);
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0].caption, QStringLiteral("Hasło"));
    EXPECT_TRUE(items[0].ordinaryQuestion);
    EXPECT_EQ(items[1].caption, QStringLiteral("Rok"));
    EXPECT_FALSE(items[1].ordinaryQuestion);
    EXPECT_EQ(items[2].caption, QStringLiteral("Data"));
    // criterion keeps the position in d.criteria, so Data, fourth in the description, is 3
    // although it is the third item.
    EXPECT_EQ(items[2].criterion, 3);
}

// --- "Operacja" -------------------------------------------------------------------------------------

TEST(ProgramMenu, OneItemPerOptionLetter)
{
    // Per the expected outline, R gives the remote collection, L the local one, S the current
    // record, and both X and A the automatic run. A program without opt gets a plain entry whose
    // lone item is Automatic. Any option, even Sam's single A, makes a submenu.
    const CatalogueDescription d = describe(QStringLiteral(
        "{p={nam=Przelicz}{id=P1}{opt=LS}}"
        "{p={nam=Porządkuj}{id=P2}}"
        "{p={nam=Wszystko}{id=P3}{opt=RLSX}}"
        "{p={nam=Sam}{id=P4}{opt=A}}"));
    const ProgramMenu menu = ProgramMenu::build(d.programs);
    EXPECT_EQ(outline(menu), (QStringList{
                                 QStringLiteral("[Przelicz]"),
                                 QStringLiteral("  rekordy kolekcji lokalnej"),
                                 QStringLiteral("  bieżący rekord"),
                                 QStringLiteral("Porządkuj"),
                                 QStringLiteral("[Wszystko]"),
                                 QStringLiteral("  rekordy kolekcji zdalnej"),
                                 QStringLiteral("  rekordy kolekcji lokalnej"),
                                 QStringLiteral("  bieżący rekord"),
                                 QStringLiteral("  automatycznie"),
                                 QStringLiteral("[Sam]"),
                                 QStringLiteral("  automatycznie"),
                             }));
    // Scopes are checked directly too: Przelicz's second item is the current record, Porządkuj's
    // lone item is Automatic and Wszystko's first is the remote collection.
    EXPECT_EQ(menu.entries()[0].items[1].scope, ProgramScope::CurrentRecord);
    EXPECT_EQ(menu.entries()[1].items[0].scope, ProgramScope::Automatic);
    EXPECT_EQ(menu.entries()[2].items[0].scope, ProgramScope::RemoteCollection);
    // The count is 6, fewer than the eight items the outline lists, so operationItemCount() does
    // not count every item.
    EXPECT_EQ(menu.operationItemCount(), 6);
    // 0 and 2 are the positions of Przelicz and Wszystko in d.programs.
    EXPECT_EQ(menu.linksWindowPrograms(), (QList<int>{0, 2}));
}

TEST(ProgramMenu, ProgramsDecideWhetherOperationsShowWithoutLogin)
{
    // In anonymous mode the operation menu shows only when there is something to run. An empty
    // program list hides it, and a single plain program makes it visible.
    MainWindowInputs in;
    in.mode = InterfaceMode::Anonymous;
    in.operationItemCount = ProgramMenu::build({}).operationItemCount();
    EXPECT_FALSE(MainWindowState::decide(in)[MainWindowAction::OperationMenu].visible);
    in.operationItemCount =
        ProgramMenu::build(describe(QStringLiteral("{p={nam=Przelicz}{id=P1}}")).programs).operationItemCount();
    EXPECT_TRUE(MainWindowState::decide(in)[MainWindowAction::OperationMenu].visible);
}

// --- record kinds -----------------------------------------------------------------------------------

TEST(RecordKinds, FormsGiveKindAndCaptionPairs)
{
    // Forms alternate kind and caption, separated by "|". A trailing "|" adds no empty pair, and
    // in these cases the second argument makes no difference while forms are given.
    EXPECT_EQ(RecordKindsOf(QStringLiteral("K|Książka|C|Czasopismo"), QStringLiteral("KC")),
              (QList<RecordKind>{{QStringLiteral("K"), QStringLiteral("Książka")},
                                 {QStringLiteral("C"), QStringLiteral("Czasopismo")}}));
    EXPECT_EQ(RecordKindsOf(QStringLiteral("K|Książka|C|Czasopismo|"), {}).size(), 2);
    // A catalogue whose keys carry no kind letter has the empty kind.
    EXPECT_EQ(RecordKindsOf(QStringLiteral("|Rekord katalogowy"), QStringLiteral("U")),
              (QList<RecordKind>{{QString(), QStringLiteral("Rekord katalogowy")}}));
}

TEST(RecordKinds, RecordFilesWhenThereAreNoForms)
{
    // Without forms, the record files string is read the same way: as pairs when it holds "|", or
    // letter by letter when it does not. Both empty give no kinds.
    EXPECT_EQ(RecordKindsOf({}, QStringLiteral("U|Opis|W|Wzorzec")),
              (QList<RecordKind>{{QStringLiteral("U"), QStringLiteral("Opis")}, {QStringLiteral("W"), QStringLiteral("Wzorzec")}}));
    // Plain prefix letters: each its own kind, captioned with itself.
    EXPECT_EQ(RecordKindsOf({}, QStringLiteral("UW")),
              (QList<RecordKind>{{QStringLiteral("U"), QStringLiteral("U")}, {QStringLiteral("W"), QStringLiteral("W")}}));
    EXPECT_TRUE(RecordKindsOf({}, {}).isEmpty());
    // A kind left at the end without a caption takes itself as caption, so the trailing C becomes
    // {C, C}.
    EXPECT_EQ(RecordKindsOf(QStringLiteral("K|Książka|C"), {}).last(), (RecordKind{QStringLiteral("C"), QStringLiteral("C")}));
}

TEST(RecordKinds, KindOfAKey)
{
    // The kind is the letter the key starts with: K25 and "K  $0" give K, and W12 gives W. A key
    // that starts with blanks or digits gives the empty kind, as does an empty key.
    EXPECT_EQ(RecordKindOfKey(QStringLiteral("K25"), DatabaseType::Vesk3), QStringLiteral("K"));
    EXPECT_EQ(RecordKindOfKey(QStringLiteral("K  $0"), DatabaseType::Vesk2), QStringLiteral("K"));
    EXPECT_EQ(RecordKindOfKey(QStringLiteral("       123"), DatabaseType::Vesk1), QString());
    EXPECT_EQ(RecordKindOfKey(QStringLiteral("123"), DatabaseType::Vesk1), QString());
    EXPECT_EQ(RecordKindOfKey(QStringLiteral("W12"), DatabaseType::Vesk1), QStringLiteral("W"));
    EXPECT_EQ(RecordKindOfKey(QString(), DatabaseType::Vesk3), QString());
}

// --- the browser popup ------------------------------------------------------------------------------

TEST(BrowserPopup, OpeningAndDeletingOnlyWhenLoggedIn)
{
    // Lists the popup's captions for one login state. Without login only the two local-collection
    // commands appear; logging in appends opening and deleting a record after them.
    const auto captions = [](bool loggedIn) {
        QStringList list;
        for (BrowserCommand command : BrowserPopupCommands(loggedIn))
            list << BrowserCommandCaption(command);
        return list;
    };
    EXPECT_EQ(captions(false),
              (QStringList{QStringLiteral("Dodaj do kolekcji lokalnej"), QStringLiteral("Usuń z kolekcji lokalnej")}));
    EXPECT_EQ(captions(true), (QStringList{QStringLiteral("Dodaj do kolekcji lokalnej"),
                                           QStringLiteral("Usuń z kolekcji lokalnej"), QStringLiteral("Otwórz rekord"),
                                           QStringLiteral("Usuń rekord")}));
}
