/*
 * Turns diagnostic condition numbers from Z39.50 servers (the bib-1 set) and SRU servers into
 * Polish texts for the user. Each set has a table of its standard meanings, sorted by number and
 * searched by binary search. For a number the table lacks, the yaz library's own English text is
 * used when yaz knows one. The public functions pair each set's table with the matching yaz
 * lookup. The message functions join a fixed heading, the number, the meaning when there is one,
 * and the server's additional information into one line.
 */
#include "import/z3950/Diagnostics.h"

#include <yaz/diagbib1.h>
#include <yaz/diagsrw.h>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// One table row: a condition number and its text as a UTF-8 literal.
struct Meaning {
    // Rows must be in ascending order of this number with no duplicates, because lookUp searches
    // with lower_bound; a row out of order could be missed.
    int condition;
    // Read with QString::fromUtf8, so the Polish letters must stay UTF-8 in the source.
    const char *text;
};

// The standard texts of the two sets, in order of their numbers.
const Meaning kBib1[] = {
    {1, "trwały błąd systemu"},
    {2, "chwilowy błąd systemu"},
    {3, "nieobsługiwany rodzaj wyszukiwania"},
    {4, "wyszukiwanie zawiera tylko słowa wykluczone (stop-słowa)"},
    {5, "za dużo słów w argumencie"},
    {6, "za dużo operatorów logicznych"},
    {7, "za dużo słów obciętych"},
    {8, "za dużo niepełnych podpól"},
    {9, "obcięte słowa są za krótkie"},
    {10, "nieprawidłowa postać numeru rekordu w wyszukiwanym tekście"},
    {11, "za dużo znaków w wyrażeniu wyszukiwawczym"},
    {12, "za dużo znalezionych rekordów"},
    {13, "żądane rekordy są poza zakresem wyników"},
    {14, "błąd systemu przy przesyłaniu rekordów"},
    {15, "rekordu nie wolno przesyłać do innych systemów"},
    {16, "rekord przekracza preferowaną wielkość komunikatu"},
    {17, "rekord przekracza największą wielkość rekordu"},
    {18, "zbiór wyników nie może być terminem wyszukiwania"},
    {19, "terminem wyszukiwania może być tylko jeden zbiór wyników"},
    {20, "zbiór wyników jako termin wyszukiwania można łączyć tylko przez „i”"},
    {21, "zbiór wyników istnieje, a zastępowanie jest wyłączone"},
    {22, "nazywanie zbiorów wyników nie jest obsługiwane"},
    {23, "nieobsługiwane połączenie baz danych"},
    {24, "nazwy zestawów elementów nie są obsługiwane"},
    {25, "nazwa zestawu elementów nieprawidłowa dla tej bazy danych"},
    {26, "obsługiwana jest tylko jedna nazwa zestawu elementów"},
    {27, "zbiór wyników już nie istnieje, usunął go serwer"},
    {28, "zbiór wyników jest w użyciu"},
    {29, "jedna z baz danych jest zablokowana"},
    {30, "podany zbiór wyników nie istnieje"},
    {31, "wyczerpane zasoby serwera, brak wyników"},
    {32, "wyczerpane zasoby serwera, wyniki częściowe i niepewne"},
    {33, "wyczerpane zasoby serwera, dostępna poprawna część wyników"},
    {100, "nieokreślony błąd"},
    {101, "odmowa dostępu"},
    {102, "wymaganego uwierzytelnienia nie można przeprowadzić, żądanie przerwano"},
    {103, "wymaganego uwierzytelnienia nie można przeprowadzić, rekord pominięto"},
    {104, "uwierzytelnienie nieudane, rekord pominięto"},
    {105, "przerwane odmową kontynuacji"},
    {106, "nie uzgodniono składni abstrakcyjnej dla tego rekordu"},
    {107, "nieobsługiwany rodzaj zapytania"},
    {108, "błędna postać zapytania"},
    {109, "baza danych jest niedostępna"},
    {110, "nieobsługiwany operator"},
    {111, "podano za dużo baz danych"},
    {112, "utworzono za dużo zbiorów wyników"},
    {113, "nieobsługiwany rodzaj atrybutu"},
    {114, "nieobsługiwany atrybut użycia (kryterium)"},
    {115, "nieobsługiwana wartość atrybutu użycia"},
    {116, "brak wymaganego atrybutu użycia"},
    {117, "nieobsługiwany atrybut relacji"},
    {118, "nieobsługiwany atrybut struktury"},
    {119, "nieobsługiwany atrybut pozycji"},
    {120, "nieobsługiwany atrybut obcięcia"},
    {121, "nieobsługiwany zestaw atrybutów"},
    {122, "nieobsługiwany atrybut kompletności"},
    {123, "nieobsługiwane połączenie atrybutów"},
    {124, "nieobsługiwana zakodowana wartość terminu"},
    {125, "błędna postać terminu wyszukiwania"},
    {126, "niedozwolona wartość terminu dla atrybutu"},
    {127, "nieczytelna postać wartości nieznormalizowanej"},
    {128, "niedozwolona nazwa zbioru wyników"},
    {129, "wyszukiwanie bliskościowe zbiorów nie jest obsługiwane"},
    {130, "niedozwolony zbiór wyników w wyszukiwaniu bliskościowym"},
    {131, "nieobsługiwana relacja bliskości"},
    {132, "nieobsługiwana jednostka bliskości"},
    {201, "wyszukiwanie bliskościowe nie jest obsługiwane dla tego połączenia atrybutów"},
    {202, "nieobsługiwana odległość w wyszukiwaniu bliskościowym"},
    {203, "kolejność w wyszukiwaniu bliskościowym nie jest obsługiwana"},
    {205, "przeglądanie haseł obsługuje tylko krok zerowy"},
    {206, "podany krok przeglądania haseł nie jest obsługiwany"},
    {207, "nie można sortować w tej kolejności"},
    {208, "w żądaniu sortowania brak nazwy zbioru wyników"},
    {209, "sortowanie ogólne nie jest obsługiwane, tylko właściwe bazie danych"},
    {210, "sortowanie właściwe bazie danych nie jest obsługiwane"},
    {211, "za dużo kluczy sortowania"},
    {212, "powtórzone klucze sortowania"},
    {213, "nieobsługiwane postępowanie przy brakujących danych"},
    {214, "niedozwolona relacja sortowania"},
    {215, "niedozwolona wartość wielkości liter"},
    {216, "niedozwolone postępowanie przy brakujących danych"},
    {217, "segmentacja: nie można zapewnić, że rekordy zmieszczą się w segmentach"},
    {218, "usługi rozszerzone: nazwa pakietu jest już używana"},
    {219, "usługi rozszerzone: nie ma takiego pakietu"},
    {220, "usługi rozszerzone: przekroczony przydział"},
    {221, "usługi rozszerzone: nieobsługiwany rodzaj usługi"},
    {222, "usługi rozszerzone: brak upoważnienia"},
    {223, "usługi rozszerzone: brak uprawnień do zmiany lub usunięcia"},
    {224, "usługi rozszerzone: natychmiastowe wykonanie nie powiodło się"},
    {225, "usługi rozszerzone: natychmiastowe wykonanie nie jest obsługiwane dla tej usługi"},
    {226, "usługi rozszerzone: natychmiastowe wykonanie nie jest obsługiwane dla tych parametrów"},
    {227, "brak danych w żądanej składni rekordu"},
    {228, "przeglądanie haseł: błędna postać żądania"},
    {229, "nieobsługiwany rodzaj terminu"},
    {230, "sortowanie: za dużo zbiorów wejściowych"},
    {231, "sortowanie: niezgodne formaty rekordów"},
    {232, "przeglądanie haseł: lista terminów nie jest obsługiwana"},
    {233, "przeglądanie haseł: nieobsługiwana pozycja w odpowiedzi"},
    {234, "przetworzono za dużo haseł indeksu"},
    {235, "baza danych nie istnieje"},
    {236, "odmowa dostępu do bazy danych"},
    {237, "sortowanie: niedozwolone sortowanie"},
    {238, "rekord nie jest dostępny w żądanej składni"},
    {239, "nieobsługiwana składnia rekordu"},
    {240, "przeglądanie haseł: wyczerpane zasoby przy szukaniu haseł"},
    {241, "przeglądanie haseł: początek lub koniec listy haseł"},
    {242, "segmentacja: za mała największa wielkość segmentu"},
    {243, "pobieranie: dodatkowe zakresy nie są obsługiwane"},
    {244, "pobieranie: specyfikacja składu (comp-spec) nie jest obsługiwana"},
    {245, "zapytanie typu 1: ograniczenie do atrybutów wyniku nie jest obsługiwane"},
    {246, "zapytanie typu 1: złożona wartość atrybutu nie jest obsługiwana"},
    {247, "zapytanie typu 1: zestaw atrybutów w elemencie atrybutu nie jest obsługiwany"},
};

// The SRU conditions, also ascending; 235 and 236 come after 121, so the order holds. Numbers the
// table skips, such as 9 or 75 to 79, fall through to yaz.
const Meaning kSru[] = {
    {1, "trwały błąd systemu"},
    {2, "system chwilowo niedostępny"},
    {3, "błąd uwierzytelnienia"},
    {4, "nieobsługiwana operacja"},
    {5, "nieobsługiwana wersja"},
    {6, "nieobsługiwana wartość parametru"},
    {7, "nie podano wymaganego parametru"},
    {8, "nieobsługiwany parametr"},
    {10, "błąd składni zapytania"},
    {11, "nieobsługiwany rodzaj zapytania"},
    {12, "za dużo znaków w zapytaniu"},
    {13, "nieprawidłowe lub nieobsługiwane użycie nawiasów"},
    {14, "nieprawidłowe lub nieobsługiwane użycie cudzysłowów"},
    {15, "nieobsługiwany zestaw kontekstowy"},
    {16, "nieobsługiwany indeks"},
    {17, "nieobsługiwane połączenie indeksu i zestawu kontekstowego"},
    {18, "nieobsługiwane połączenie indeksów"},
    {19, "nieobsługiwana relacja"},
    {20, "nieobsługiwany modyfikator relacji"},
    {21, "nieobsługiwane połączenie modyfikatorów relacji"},
    {22, "nieobsługiwane połączenie relacji i indeksu"},
    {23, "za dużo znaków w terminie"},
    {24, "nieobsługiwane połączenie relacji i terminu"},
    {25, "znaki specjalne w terminie bez cudzysłowu"},
    {26, "zwykły znak w terminie niepotrzebnie poprzedzony ukośnikiem"},
    {27, "pusty termin nie jest obsługiwany"},
    {28, "znak maskowania nie jest obsługiwany"},
    {29, "maskowane słowa są za krótkie"},
    {30, "za dużo znaków maskowania w terminie"},
    {31, "znak zakotwiczenia nie jest obsługiwany"},
    {32, "znak zakotwiczenia w nieobsługiwanym miejscu"},
    {33, "nieobsługiwane połączenie bliskości i maskowania"},
    {34, "nieobsługiwane połączenie bliskości i zakotwiczenia"},
    {35, "termin zawiera tylko słowa wykluczone (stop-słowa)"},
    {36, "termin w postaci nieprawidłowej dla indeksu lub relacji"},
    {37, "nieobsługiwany operator logiczny"},
    {38, "za dużo operatorów logicznych w zapytaniu"},
    {39, "wyszukiwanie bliskościowe nie jest obsługiwane"},
    {40, "nieobsługiwana relacja bliskości"},
    {41, "nieobsługiwana odległość bliskości"},
    {42, "nieobsługiwana jednostka bliskości"},
    {43, "nieobsługiwana kolejność bliskości"},
    {44, "nieobsługiwane połączenie modyfikatorów bliskości"},
    {45, "przedrostek przypisany wielu identyfikatorom"},
    {46, "nieobsługiwany modyfikator logiczny"},
    {47, "nie można wykonać zapytania, przyczyna nieznana"},
    {48, "nieobsługiwana cecha zapytania"},
    {49, "znak maskowania w nieobsługiwanym miejscu"},
    {50, "zbiory wyników nie są obsługiwane"},
    {51, "zbiór wyników nie istnieje"},
    {52, "zbiór wyników chwilowo niedostępny"},
    {53, "zbiory wyników obsługiwane tylko przy pobieraniu"},
    {54, "pobierać można tylko z istniejącego zbioru wyników"},
    {55, "nieobsługiwane połączenie zbiorów wyników z terminami wyszukiwania"},
    {56, "obsługiwane tylko połączenie jednego zbioru wyników z terminami"},
    {57, "zbiór wyników utworzony, ale bez dostępnych rekordów"},
    {58, "zbiór wyników utworzony, wyniki częściowe i niepewne"},
    {59, "zbiór wyników utworzony, dostępna poprawna część wyników"},
    {60, "nie utworzono zbioru wyników: za dużo pasujących rekordów"},
    {61, "pozycja pierwszego rekordu poza zakresem"},
    {62, "żądano ujemnej liczby rekordów"},
    {63, "błąd systemu przy pobieraniu rekordów"},
    {64, "rekord chwilowo niedostępny"},
    {65, "rekord nie istnieje"},
    {66, "nieznany schemat rekordów"},
    {67, "rekord niedostępny w tym schemacie"},
    {68, "brak upoważnienia do przesłania rekordu"},
    {69, "brak upoważnienia do przesłania rekordu w tym schemacie"},
    {70, "rekord za duży do przesłania"},
    {71, "nieobsługiwany sposób pakowania rekordów"},
    {72, "pobieranie przez XPath nie jest obsługiwane"},
    {73, "wyrażenie XPath zawiera nieobsługiwaną cechę"},
    {74, "nie można obliczyć wyrażenia XPath"},
    {80, "sortowanie nie jest obsługiwane"},
    {81, "nieobsługiwany rodzaj sortowania"},
    {82, "nieobsługiwana kolejność sortowania"},
    {83, "za dużo rekordów do sortowania"},
    {84, "za dużo kluczy sortowania"},
    {85, "powtórzone klucze sortowania"},
    {86, "nie można sortować: niezgodne formaty rekordów"},
    {87, "nieobsługiwany schemat sortowania"},
    {88, "nieobsługiwana ścieżka sortowania"},
    {89, "ścieżka nieobsługiwana w tym schemacie"},
    {90, "nieobsługiwany kierunek sortowania"},
    {91, "nieobsługiwana wartość wielkości liter"},
    {92, "nieobsługiwane postępowanie przy brakującej wartości"},
    {93, "sortowanie przerwane z powodu brakującej wartości"},
    {100, "opis serwera (explain) nie jest obsługiwany"},
    {101, "nieobsługiwany rodzaj żądania opisu serwera"},
    {102, "opis serwera chwilowo niedostępny"},
    {110, "arkusze stylów nie są obsługiwane"},
    {111, "nieobsługiwany arkusz stylów"},
    {120, "pozycja odpowiedzi poza zakresem"},
    {121, "żądano za dużo terminów"},
    {235, "baza danych nie istnieje"},
    {236, "odmowa dostępu do bazy danych"},
};


// Finds a condition's text in one table, with the yaz function as fallback; returns empty when
// neither knows the number, and the caller then shows the bare number.
QString lookUp(const Meaning *begin, const Meaning *end, qint64 condition, const char *(*yaz)(int))
{
    // lower_bound gives the first row not below the condition. For 34 in the bib-1 table that is
    // the row for 100, which then fails the equality check.
    const Meaning *found = std::lower_bound(begin, end, condition, [](const Meaning &m, qint64 c) { return m.condition < c; });
    if (found != end && found->condition == condition)
        return QString::fromUtf8(found->text);
    // Numbers outside 1 to 100000 are not passed to yaz; a larger qint64 would not survive the
    // narrowing to int below.
    if (condition <= 0 || condition > 100000)
        return {};
    // Beyond the standard numbers yaz knows a few more, in English; it calls the rest unknown.
    const char *text = yaz(int(condition));
    // yaz answers "Unknown error" for numbers it does not know. That answer, or a null pointer,
    // gives empty, so no meaning is shown instead of a misleading one.
    if (!text || std::strcmp(text, "Unknown error") == 0)
        return {};
    // A yaz text is in English; only table rows are in Polish.
    return QString::fromUtf8(text);
}

// For example, the SRU heading, condition 66 with the table's meaning, and details "marcxml" give
// "Serwer SRU zgłosił błąd 66: nieznany schemat rekordów (marcxml)".
QString message(const QString &head, qint64 condition, const QString &meaning, const QString &addinfo)
{
    QString text = head + u' ' + QString::number(condition);
    // An unknown condition keeps just the number, with no colon after it.
    if (!meaning.isEmpty())
        text += QStringLiteral(": ") + meaning;
    // Additional information is added in parentheses only when the server sent any; it is shown as
    // received.
    if (!addinfo.isEmpty())
        text += QStringLiteral(" (") + addinfo + u')';
    return text;
}

} // namespace

namespace Diagnostics {

// bib-1 conditions: the Polish table first, then yaz_diag_bib1_str.
QString bib1Meaning(qint64 condition)
{
    return lookUp(std::begin(kBib1), std::end(kBib1), condition, yaz_diag_bib1_str);
}

// SRU conditions use their own table and yaz_diag_srw_str. The two sets reuse numbers with
// different meanings, so the function must match the protocol: 3 is an unsupported search type in
// bib-1 but an authentication error in SRU.
QString sruMeaning(qint64 condition)
{
    return lookUp(std::begin(kSru), std::end(kSru), condition, yaz_diag_srw_str);
}

// Z39.50 wording; the number is shown even when neither the table nor yaz knows it.
QString bib1Message(qint64 condition, const QString &addinfo)
{
    return message(QStringLiteral("Serwer Z39.50 zgłosił błąd"), condition, bib1Meaning(condition), addinfo);
}

// SRU wording; details is what the server sent with the diagnostic and goes in parentheses.
QString sruMessage(qint64 condition, const QString &details)
{
    return message(QStringLiteral("Serwer SRU zgłosił błąd"), condition, sruMeaning(condition), details);
}

} // namespace Diagnostics
