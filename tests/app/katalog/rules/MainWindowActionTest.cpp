/*
 * Checks the static table the main window's controls are built from. Each id appears once with a
 * caption, and parents are menus listed earlier. Popups hang only on parentless tool buttons. The
 * state rules decide only controls of the table. Menu letters are unique within each menu, and
 * each shortcut has one owner. The checks walk the table in its order, so moving an item above its
 * menu breaks the parent check.
 */
#include "app/katalog/rules/MainWindowAction.h"
#include "app/katalog/rules/MainWindowState.h"

#include "MainWindowTestSupport.h"
#include "session/widgets/Mnemonics.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using A = MainWindowAction;
using Kind = MainWindowActionDefinition::Kind;

} // namespace

// The window is built from the table: each control once, every menu before what it holds, and a
// button's popup a menu of the table.
TEST(MainWindowActionTable, MakesEveryControlOnceEachMenuBeforeItsItems)
{
    // Holds the ids seen so far, so a parent must already be in it when its child comes.
    std::set<A> made;
    for (const MainWindowActionDefinition &control : MainWindowActionTable()) {
        EXPECT_TRUE(made.insert(control.id).second) << "twice: " << int(control.id);
        EXPECT_FALSE(control.text.isEmpty()) << int(control.id);
        // ASSERT stops at the first child whose menu is not yet made, since looking up its
        // definition below would be pointless.
        if (control.parent) {
            ASSERT_TRUE(made.contains(*control.parent)) << int(control.id);
            EXPECT_EQ(MainWindowActionDefinitionOf(*control.parent)->kind, Kind::Menu) << int(control.id);
        }
        // A popup belongs only to a tool button and must name a Menu or Popup definition.
        if (control.popup) {
            EXPECT_EQ(control.kind, Kind::ToolButton);
            const MainWindowActionDefinition *popup = MainWindowActionDefinitionOf(*control.popup);
            ASSERT_NE(popup, nullptr) << int(control.id);
            EXPECT_TRUE(popup->kind == Kind::Menu || popup->kind == Kind::Popup) << int(control.id);
        }
        if (control.kind == Kind::ToolButton) {
            EXPECT_FALSE(control.parent.has_value()) << int(control.id);
        }
    }
    // Every id but the book portal's import, which this version does not have.
    EXPECT_EQ(made.size(), std::size_t(A::FilesPopup));
    EXPECT_FALSE(made.contains(A::FetchBookPortal));
    EXPECT_EQ(MainWindowActionDefinitionOf(A::FetchBookPortal), nullptr);
}

TEST(MainWindowActionTable, CaptionsAndPlacesAreTheWindowsOwn)
{
    // Each row ties an id to its exact caption, with the ampersand where the table writes a
    // letter, and to its parent; nullopt means the top level.
    const struct {
        A id;
        const char *text;
        std::optional<A> parent;
    } cases[] = {
        {A::LoginButton, "Logowanie", std::nullopt},
        {A::BarcodeSearchButton, "Wyszukaj wg kodu kreskowego", std::nullopt},
        {A::RecordOpen, "Otwórz", A::RecordMenu},
        {A::FetchMarcFile, "Plik Marc 21", A::RecordFetchMenu},
        {A::CopyRemoteToLocal, "Zdalną do lokalnej", A::CopyCollectionMenu},
        {A::Account, "Kon&to", std::nullopt},
        {A::ModifyRecord, "Modyfikuj wskazany rekord", A::AdministratorProgramMenu},
        {A::PrintSlips, "Drukuj rewersy", A::ReservationSlipsMenu},
        {A::ShowZ3950Window, "Okno pobierania poprzez protokół Z39.50", A::WindowMenu},
        {A::About, "O programie...", A::HelpMenu},
    };
    for (const auto &c : cases) {
        const MainWindowActionDefinition *control = MainWindowActionDefinitionOf(c.id);
        ASSERT_NE(control, nullptr) << c.text;
        EXPECT_EQ(control->text.toString(), QString::fromUtf8(c.text));
        EXPECT_EQ(control->parent, c.parent) << c.text;
    }
    // Besides captions, the kind, the tool buttons' popups and the separator are pinned for a few
    // controls.
    EXPECT_EQ(MainWindowActionDefinitionOf(A::PrintSlips)->kind, Kind::Checkable);
    EXPECT_EQ(MainWindowActionDefinitionOf(A::AddRecordButton)->popup, A::RecordAddMenu);
    EXPECT_EQ(MainWindowActionDefinitionOf(A::FetchRecordsButton)->popup, A::RecordFetchMenu);
    EXPECT_TRUE(MainWindowActionDefinitionOf(A::SaveCollectionMenu)->separatorBefore);
}

// The rules decide controls of the table only (and the book portal's item); the rest stay shown.
TEST(MainWindowState, DecidesControlsOfTheTable)
{
    // Default inputs apart from the mode, which is enough to list the ids the rules decide.
    MainWindowInputs in;
    in.mode = InterfaceMode::LoggedIn;
    const MainWindowState state = MainWindowState::decide(in);
    // Every id the state decides must have a definition in the table, except the book portal's
    // item.
    for (int id = 0; id <= int(A::FilesPopup); ++id)
        if (state.decides(A(id))) {
            EXPECT_TRUE(MainWindowActionDefinitionOf(A(id)) || A(id) == A::FetchBookPortal) << id;
        }
    // An id the rules do not decide reads as shown and enabled.
    EXPECT_FALSE(state.decides(A::QueryBasic));
    EXPECT_EQ(state[A::QueryBasic], (ControlState{true, true}));
}

// Every menu and item of the table can be chosen by its letter: the letters the table gives are
// in their captions and unique within their menu (the menu bar's included), and what the table
// leaves without one gets a free letter when the menu opens.
TEST(MainWindowActionTable, MnemonicsAreUniqueWithinEachMenu)
{
    // Captions grouped by parent; the nullopt key gathers the menu bar's own menus.
    std::map<std::optional<A>, QStringList> menus;
    for (const MainWindowActionDefinition &control : MainWindowActionTable()) {
        // Tool buttons and popups are not menu entries, so they take no part in the letters.
        if (control.kind == Kind::ToolButton || control.kind == Kind::Popup)
            continue;
        const QString caption = MainWindowActionCaption(control);
        // Where the table gives a letter, it must be the one the caption marks.
        if (!control.mnemonic.isNull()) {
            EXPECT_EQ(Mnemonics::of(caption), control.mnemonic) << caption.toStdString();
        }
        menus[control.parent].append(caption);
    }
    for (const auto &[menu, captions] : menus) {
        std::set<QChar> letters;
        // assign gives a free letter to each caption without one; afterwards every caption must
        // have a letter, and no letter may repeat among siblings.
        for (const QString &caption : Mnemonics::assign(captions)) {
            const std::optional<QChar> letter = Mnemonics::of(caption);
            ASSERT_TRUE(letter.has_value()) << caption.toStdString();
            EXPECT_TRUE(letters.insert(*letter).second) << "twice in a menu: " << caption.toStdString();
        }
    }
    EXPECT_EQ(MainWindowActionCaption(*MainWindowActionDefinitionOf(A::RecordMenu)), QStringLiteral("&Rekord"));
    EXPECT_EQ(MainWindowActionCaption(*MainWindowActionDefinitionOf(A::WindowMenu)), QStringLiteral("Ok&no"));
    EXPECT_EQ(MainWindowActionCaption(*MainWindowActionDefinitionOf(A::Account)), QStringLiteral("Kon&to"));
    EXPECT_EQ(MainWindowActionCaption(*MainWindowActionDefinitionOf(A::ModifyLocalCollection)),
              QStringLiteral("Modyfikuj rekordy kolekcji &lokalnej"));
}

// Each command key is the key of one control only.
TEST(MainWindowActionTable, EachShortcutBelongsToOneControl)
{
    // emplace fails on a second owner of the same shortcut, which the expectation reports.
    std::map<MainWindowShortcut, A> owners;
    for (const MainWindowActionDefinition &control : MainWindowActionTable())
        if (control.shortcut != MainWindowShortcut::None) {
            EXPECT_TRUE(owners.emplace(control.shortcut, control.id).second) << int(control.id);
        }
    const std::map<MainWindowShortcut, A> expected{
        {MainWindowShortcut::Open, A::RecordOpen},        {MainWindowShortcut::Find, A::FindInIndex},
        {MainWindowShortcut::GoTo, A::GoToRecord},        {MainWindowShortcut::Print, A::ReportMenu},
        {MainWindowShortcut::Quit, A::Quit},              {MainWindowShortcut::NextTab, A::NextTab},
        {MainWindowShortcut::PreviousTab, A::PreviousTab}, {MainWindowShortcut::Help, A::HelpKeyboard},
    };
    // The whole map is compared, so every shortcut in the table must also be listed here.
    EXPECT_EQ(owners, expected);
}
