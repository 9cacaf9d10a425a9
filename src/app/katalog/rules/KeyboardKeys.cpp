// The keys listed on the keyboard page beside the menus' own.
#include "app/katalog/rules/KeyboardKeys.h"

const std::vector<KeyboardKeyGroup> &KeyboardKeysBesideMenus()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. Each group pairs a caption with a list of key and description pairs. Both are
    // QStringView over u"" string literals, whose static storage means the views never dangle.
    // That is what lets KeyboardKey hold views instead of owned strings. Groups and keys stay in
    // the order written here.
    static const std::vector<KeyboardKeyGroup> groups{
        {u"Okno główne",
         {
             {u"Alt, F10", u"pasek menu"},
             {u"Alt+litera", u"menu o podkreślonej literze; w menu: litera polecenia"},
             {u"Tab, Shift+Tab", u"następne, poprzednie pole okna"},
         }},
        {u"Indeks",
         {
             {u"Strzałka w dół, w górę", u"następny, poprzedni wpis (bieżący wpis)"},
             {u"Page Down, Page Up", u"następna, poprzednia strona wpisów"},
             {u"Home, End", u"pierwszy, ostatni wpis indeksu"},
             {u"Enter", u"to, co podwójne kliknięcie wpisu"},
             {u"Klawisz menu, Shift+F10", u"menu wpisu"},
             {u"Litera lub cyfra", u"zaczyna tekst w polu \"Szukaj\""},
             {u"Enter w polu \"Idź do\"", u"idzie do rekordu"},
             {u"Enter w polu \"Szukaj\"", u"szuka w bieżącym indeksie"},
         }},
        {u"Okno edycji rekordów",
         {
             {u"Tab, Shift+Tab", u"następne, poprzednie pole formularza (także z pól z podpolami i wielowierszowych)"},
             {u"Ctrl+Tab", u"znak tabulacji w polu, które go przyjmuje"},
             {u"^", u"menu kodów podpól; strzałki i Enter wybierają, Esc zamyka"},
             {u"Ctrl+Z, Ctrl+Y", u"cofnij, ponów zmianę pola"},
             {u"F1", u"pomoc formularza"},
             {u"F2–F12 (także z Shift, Ctrl, Alt)", u"programy formularza"},
             {u"Alt+T", u"zmiany w rekordzie"},
             {u"Ctrl+S, Ctrl+Shift+S", u"zapisz rekord, zapisz wszystkie rekordy"},
             {u"Ctrl+R", u"zweryfikuj rekord"},
             {u"Ctrl+W", u"zamknij rekord"},
             {u"Ctrl+Page Down, Ctrl+Page Up", u"następny, poprzedni otwarty rekord"},
             {u"Ctrl+E, Ctrl+H", u"do panelu błędów, do panelu pomocy"},
             {u"Strzałki, Enter w panelu błędów", u"wybór błędu, do jego pola"},
             {u"Esc w panelu błędów lub pomocy", u"z powrotem do pola"},
             {u"Enter", u"przycisk domyślny formularza"},
         }},
        {u"Okna dialogowe",
         {
             {u"Enter", u"przycisk domyślny"},
             {u"Esc", u"anuluj, zamknij"},
         }},
    };
    // Every caller gets a reference to the same table, which nothing here changes after it is
    // built. The initialisation of a function-local static runs once and is thread-safe under
    // C++11 and later.
    return groups;
}
