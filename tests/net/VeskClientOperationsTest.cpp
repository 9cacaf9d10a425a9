// Every operation of the server-access interface over TCP: the exact bytes of its request, and
// what it makes of a typical answer. One table for the whole interface.
#include "VeskClientHarness.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

using namespace wire;

// Renders a record as its own number, a colon, and its lines joined by '|', so one string
// comparison checks everything. The GetEntry row, for instance, expects "3:klucz|Ala" for a
// two-line answer.
QString describe(const std::unique_ptr<TVeskRecord> &record)
{
    // A null record renders as "none". The GetNextEntry row expects exactly that for an answer
    // with no lines.
    if (!record)
        return QStringLiteral("none");
    QStringList lines;
    // Lines are read from 1 through count. A count of 0 therefore leaves the list empty and the
    // result is the bare number followed by a colon.
    for (int i = 1; i <= record->count; ++i)
        lines << record->line(i);
    // The number printed is the record's number field, not its line count. GetCollection and the
    // status-query rows expect 0 there even with two lines, as in "0:7|12".
    return QString::number(record->number) + u':' + lines.join(u'|');
}

// Renders an answer with its line count first, so empty lines still show. kTwoLines, with an empty
// first line and "x", comes out as "2:|x", and an answer of one empty line as "1:".
QString describe(const TAnswer &answer)
{
    QStringList lines;
    for (int i = 1; i <= answer.count; ++i)
        lines << answer.line(i);
    // Joined with '|' after the count: SaveRecord's answer of an empty line and "12" renders as
    // "2:|12".
    return QString::number(answer.count) + u':' + lines.join(u'|');
}

// Spells a bool out so it can be joined with other text in one result string, as in the "true
// raport" expected by ReportCollection.
QString describe(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Reads back a file an operation wrote, as Latin-1 so each byte becomes exactly one character.
QString fileText(const QString &path)
{
    QFile file(path);
    // Opening fails for a file that was never written. The marker returned then makes a download
    // that did not create its target show as a mismatching result rather than as empty text.
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QStringLiteral("<no file>");
}

// Local files the operations read or write.
struct Files {
    // Declared before the two paths because members are initialised in declaration order and both
    // paths are built from dir. The directory and its contents go with the Files object, so each
    // row starts without the previous row's files.
    QTemporaryDir dir;
    // Where download operations write. It is not created here, so whatever fileText finds there
    // came from the operation itself.
    QString target = dir.filePath(QStringLiteral("wynik.srp"));
    // Source file for the upload rows, kept apart from target so an upload never reads what a
    // download wrote.
    QString picture = dir.filePath(QStringLiteral("okladka.jpeg"));
    // Writes the picture during construction, so it already exists when a row's call receives the
    // Files.
    Files()
    {
        QFile file(picture);
        file.open(QIODevice::WriteOnly);
        // Four bytes, which is why the upload rows expect two length fields of 4 followed by these
        // same bytes in hex.
        file.write("JPEG");
    }
};

// One row of the table: an operation, the exact bytes it must send, the bytes the scripted peer
// replies with, and the string the client's result must render to.
struct Operation {
    // Used as the test name and in failure messages. Each must therefore be unique and consist
    // only of letters, digits and underscores to be a valid googletest parameter name.
    const char *name;
    // Runs the operation on the harness's client and folds its return value and any out-parameters
    // into one string, usually joined by '|'. In the GetFilters row, "|TTN" means an empty
    // returned text and "TTN" left in the out-parameter.
    std::function<QString(TVeskClient &, Files &)> call;
    // Built with the wire helpers b, i, s and hex, in the order the client writes the fields. The
    // Booking row shows the client placing its own client parameter before the caller's text.
    QByteArray request;
    // Answers use the harness's shapes: answer(...) for a list of lines, blocks(...) for data
    // streamed into a file or byte array, and a bare string for Booking. The protected-blob rows
    // put a string before the blocks, which the client returns as text next to the data.
    QByteArray answer;
    // GetFiltersOneLine shows a one-line answer becoming the returned text while the
    // out-parameter, preset to "old", is emptied, giving "Brak filtrow|". The Polish error strings
    // are the client's own texts for badly shaped answers, for example zero or three lines from
    // RunProgram.
    QString result;
};

// Found by googletest through argument-dependent lookup, because it shares the anonymous namespace
// with Operation. It prints only the name instead of dumping the byte arrays and the callable.
void PrintTo(const Operation &operation, std::ostream *out)
{
    *out << operation.name;
}

// Runs an operation that fills a TAnswer out-parameter and renders the result. A fresh TAnswer per
// call keeps lines from any other call out of the result. The three overloads differ only in how
// many texts come before the answer, and the member-pointer type selects the overload.
QString withAnswer(TVeskClient &client, void (TVeskClient::*op)(const QString &, TAnswer &), const QString &a)
{
    TAnswer answer;
    (client.*op)(a, answer);
    return describe(answer);
}

// For operations taking two texts, such as SaveRecord, CheckRecord, Help and most circulation
// queries.
QString withAnswer(TVeskClient &client, void (TVeskClient::*op)(const QString &, const QString &, TAnswer &),
                   const QString &a, const QString &b)
{
    TAnswer answer;
    (client.*op)(a, b, answer);
    return describe(answer);
}

// For operations taking three texts, such as SaveHelp, Lend, OperationDate and Book. Operations
// with other parameters, like UpdateCollection's number or Money's six texts, build their TAnswer
// inline in the table instead.
QString withAnswer(TVeskClient &client,
                   void (TVeskClient::*op)(const QString &, const QString &, const QString &, TAnswer &),
                   const QString &a, const QString &b, const QString &c)
{
    TAnswer answer;
    (client.*op)(a, b, c, answer);
    return describe(answer);
}

// Shared two-line answer with an empty first line, for rows that check only the request bytes and
// that the lines come through unchanged.
const QByteArray kTwoLines = answer({"", "x"});
// The count 2, then the empty line and "x" joined by '|'.
const QString kTwoLinesResult = QStringLiteral("2:|x");

// clang-format off
const Operation kOperations[] = {
    {"GetEntry", [](TVeskClient &c, Files &) { return describe(c.GetEntry(3, 1, 2, QStringLiteral("klucz"))); },
     bytes({b(50), i(3), i(1), i(2), s("klucz")}), answer({"klucz", "Ala"}), "3:klucz|Ala"},
    {"GetFirstEntry", [](TVeskClient &c, Files &) { return describe(c.GetFirstEntry(3, 1, 2, QStringLiteral("A"))); },
     bytes({b(55), i(3), i(1), i(2), s("A"), s("")}), answer({"Abc"}), "3:Abc"},
    {"GetNextEntry", [](TVeskClient &c, Files &) { return describe(c.GetNextEntry(3, 1, 2, QStringLiteral("k"), QStringLiteral("A"))); },
     bytes({b(56), i(3), i(1), i(2), s("k"), s("A")}), answer({}), "none"},
    {"GetLastEntry", [](TVeskClient &c, Files &) { return describe(c.GetLastEntry(3, 1, 2, QStringLiteral("A"))); },
     bytes({b(57), i(3), i(1), i(2), s("A"), s("")}), answer({"Z"}), "3:Z"},
    {"GetPrevEntry", [](TVeskClient &c, Files &) { return describe(c.GetPrevEntry(3, 1, 2, QStringLiteral("k"), QStringLiteral("A"))); },
     bytes({b(58), i(3), i(1), i(2), s("k"), s("A")}), answer({"j"}), "3:j"},
    {"SetFilters", [](TVeskClient &c, Files &) { return c.SetFilters(QStringLiteral("TN")); },
     bytes({b(202), b('S'), s("TN")}), answer({""}), ""},
    {"GetFilters", [](TVeskClient &c, Files &) { QString sw; const QString r = c.GetFilters(sw); return r + u'|' + sw; },
     bytes({b(202), b('G')}), answer({"", "TTN"}), "|TTN"},
    {"GetFiltersOneLine", [](TVeskClient &c, Files &) { QString sw = QStringLiteral("old"); const QString r = c.GetFilters(sw); return r + u'|' + sw; },
     bytes({b(202), b('G')}), answer({"Brak filtrow"}), "Brak filtrow|"},
    {"GetCollection", [](TVeskClient &c, Files &) { return describe(c.GetCollection(QStringLiteral("autor=Prus"))); },
     bytes({b(15), s("autor=Prus")}), answer({"7", "12"}), "0:7|12"},
    {"RemoveCollection", [](TVeskClient &c, Files &) { return describe(c.RemoveCollection(7)); },
     bytes({b(6), i(7)}), answer({""}), "7:"},
    {"CollectionSense", [](TVeskClient &c, Files &) { return QString::fromLatin1(c.CollectionSense(7)); },
     bytes({b(100), b(1), i(7), i(0)}), blocks("abc"), "abc"},
    {"ReportCollection", [](TVeskClient &c, Files &f) { const bool ok = c.ReportCollection(7, 3, f.target); return describe(ok) + u' ' + fileText(f.target); },
     bytes({b(100), b(1), i(7), i(3)}), blocks("raport"), "true raport"},
    {"ReportCollectionParams", [](TVeskClient &c, Files &f) { return describe(c.ReportCollection(7, 3, f.target, QStringLiteral("p=1"))); },
     bytes({b(100), b(6), i(7), i(3), s("p=1")}), blocks("r"), "true"},
    {"ReportList", [](TVeskClient &c, Files &f) { return describe(c.ReportList(3, QStringLiteral("1|2|"), f.target)); },
     bytes({b(100), b(2), i(3), s("1|2|")}), blocks("r"), "true"},
    {"ReportListParams", [](TVeskClient &c, Files &f) { return describe(c.ReportList(3, QStringLiteral("1|2|"), f.target, QStringLiteral("p"))); },
     bytes({b(100), b(7), i(3), s("p"), s("1|2|")}), blocks("r"), "true"},
    {"ReportProcedure", [](TVeskClient &c, Files &f) { return describe(c.ReportProcedure(3, QStringLiteral("ikony"), f.target)); },
     bytes({b(100), b(3), i(3), s("ikony")}), blocks("r"), "true"},
    {"ReportCollectionText", [](TVeskClient &c, Files &) { return QString::fromLatin1(c.ReportCollectionText(7, 3)); },
     bytes({b(100), b(1), i(7), i(3)}), blocks("tekst"), "tekst"},
    {"ReportCollectionTextParams", [](TVeskClient &c, Files &) { return QString::fromLatin1(c.ReportCollectionText(7, 3, QStringLiteral("p"))); },
     bytes({b(100), b(6), i(7), i(3), s("p")}), blocks("tekst"), "tekst"},
    {"ReportListText", [](TVeskClient &c, Files &) { return QString::fromLatin1(c.ReportListText(3, QStringLiteral("1|"))); },
     bytes({b(100), b(2), i(3), s("1|")}), blocks("t"), "t"},
    {"ReportListTextParams", [](TVeskClient &c, Files &) { return QString::fromLatin1(c.ReportListText(3, QStringLiteral("1|"), QStringLiteral("p"))); },
     bytes({b(100), b(7), i(3), s("p"), s("1|")}), blocks("t"), "t"},
    {"ReportProcedureText", [](TVeskClient &c, Files &) { return QString::fromLatin1(c.ReportProcedureText(3, QStringLiteral("x"))); },
     bytes({b(100), b(3), i(3), s("x")}), blocks("t"), "t"},
    {"RunProgram", [](TVeskClient &c, Files &) { return c.RunProgram(QStringLiteral("P1"), QStringLiteral("t"), QStringLiteral("1|2|")); },
     bytes({b(201), b('X'), s("P1"), s("t"), s("1|2|")}), answer({"", "Gotowe"}), "Gotowe"},
    {"RunProgramNoLine", [](TVeskClient &c, Files &) { return c.RunProgram(QStringLiteral("P1"), QString(), QString()); },
     bytes({b(201), b('X'), s("P1"), s(""), s("")}), answer({}), "Bład odpowiedzi"},
    {"RunProgramTooManyLines", [](TVeskClient &c, Files &) { return c.RunProgram(QStringLiteral("P1"), QString(), QString()); },
     bytes({b(201), b('X'), s("P1"), s(""), s("")}), answer({"a", "b", "c"}), "Bład odpowiedzi"},
    {"DefaultParams", [](TVeskClient &c, Files &) { return c.DefaultParams(QStringLiteral("x")); },
     bytes({b(201), b('D'), s("x")}), answer({"domyslne"}), "domyslne"},
    {"GetPictureFile", [](TVeskClient &c, Files &f) { const bool ok = c.GetPictureFile(QStringLiteral("a.jpg"), f.target); return describe(ok) + u' ' + fileText(f.target); },
     bytes({b(120), b(1), s("a.jpg")}), blocks("JPEG"), "true JPEG"},
    {"PictureText", [](TVeskClient &c, Files &) { return c.PictureText(QStringLiteral("a")); },
     bytes({b(120), b(2), s("a")}), answer({"opis"}), "opis"},
    {"PutPictureFile", [](TVeskClient &c, Files &f) { return describe(c.PutPictureFile(f.picture, QStringLiteral("a.jpg"))); },
     bytes({b(120), b(3), s("a.jpg"), i(4), i(4), hex("4a504547")}), answer({""}), "true"},
    {"PutPictureFileRefused", [](TVeskClient &c, Files &f) { return describe(c.PutPictureFile(f.picture, QStringLiteral("a.jpg"))); },
     bytes({b(120), b(3), s("a.jpg"), i(4), i(4), hex("4a504547")}), answer({"Brak miejsca"}), "false"},
    {"BlobStructure", [](TVeskClient &c, Files &) { return c.BlobStructure(QStringLiteral("12")); },
     bytes({b(220), b('F'), s("12")}), answer({"okladka|spis|"}), "okladka|spis|"},
    {"BlobStructureNoLine", [](TVeskClient &c, Files &) { return c.BlobStructure(QStringLiteral("12")); },
     bytes({b(220), b('F'), s("12")}), answer({}), "Bład odpowiedzi"},
    {"BlobList", [](TVeskClient &c, Files &) { return c.BlobList(QStringLiteral("12")); },
     bytes({b(220), b('L'), s("12")}), answer({"spis|"}), "spis|"},
    {"BlobGet", [](TVeskClient &c, Files &f) { const bool ok = c.BlobGet(QStringLiteral("12"), QStringLiteral("spis"), f.target); return describe(ok) + u' ' + fileText(f.target); },
     bytes({b(220), b('G'), s("12"), s("spis")}), blocks("PDF"), "true PDF"},
    {"BlobGetProtected", [](TVeskClient &c, Files &f) { const auto r = c.BlobGetProtected(QStringLiteral("12"), QStringLiteral("spis"), QStringLiteral("par"), f.target); return r.text + u':' + describe(r.ok); },
     bytes({b(220), b('P'), s("12"), s("spis"), s("par")}), s("").bytes + blocks("PDF"), ":true"},
    {"BlobGetText", [](TVeskClient &c, Files &) { return QString::fromLatin1(c.BlobGetText(QStringLiteral("12"), QStringLiteral("spis"))); },
     bytes({b(220), b('G'), s("12"), s("spis")}), blocks("PDF"), "PDF"},
    {"BlobGetProtectedText", [](TVeskClient &c, Files &) { const auto r = c.BlobGetProtectedText(QStringLiteral("12"), QStringLiteral("spis"), QStringLiteral("par")); return r.text + u':' + describe(r.ok) + u':' + QString::fromLatin1(r.bytes); },
     bytes({b(220), b('P'), s("12"), s("spis"), s("par")}), s("uwaga").bytes + blocks("PDF"), "uwaga:true:PDF"},
    {"BlobAdd", [](TVeskClient &c, Files &f) { return c.BlobAdd(QStringLiteral("12"), f.picture); },
     bytes({b(220), b('A'), s("12"), s("jpe"), i(4), i(4), hex("4a504547")}), answer({""}), ""},
    {"BlobAddText", [](TVeskClient &c, Files &) { return c.BlobAddText(QStringLiteral("12"), QStringLiteral("txt"), "abc"); },
     bytes({b(220), b('A'), s("12"), s("txt"), i(3), i(3), hex("616263")}), answer({""}), ""},
    {"BlobSaveAs", [](TVeskClient &c, Files &f) { return c.BlobSaveAs(QStringLiteral("12"), QStringLiteral("spis"), f.picture); },
     bytes({b(220), b('S'), s("12"), s("spis"), s("jpe"), i(4), i(4), hex("4a504547")}), answer({"Plik istnieje"}), "Plik istnieje"},
    {"BlobDelete", [](TVeskClient &c, Files &) { return c.BlobDelete(QStringLiteral("12"), QStringLiteral("spis")); },
     bytes({b(220), b('D'), s("12"), s("spis")}), answer({""}), ""},
    {"StatusQuery130", [](TVeskClient &c, Files &) { return describe(c.StatusQuery130()); }, bytes({b(130)}), answer({"a", "b"}), "0:a|b"},
    {"StatusQuery131", [](TVeskClient &c, Files &) { return describe(c.StatusQuery131()); }, bytes({b(131)}), answer({"a"}), "0:a"},
    {"StatusQuery132", [](TVeskClient &c, Files &) { return describe(c.StatusQuery132()); }, bytes({b(132)}), answer({"a"}), "0:a"},
    {"GetStatus", [](TVeskClient &c, Files &) { return describe(c.GetStatus()); }, bytes({b(133)}), answer({"a"}), "0:a"},
    {"Command", [](TVeskClient &c, Files &) { return c.Command(QStringLiteral("c")); },
     bytes({b(135), s("c")}), answer({"", "ok"}), "ok"},
    {"CommandNoLine", [](TVeskClient &c, Files &) { return c.Command(QStringLiteral("c")); },
     bytes({b(135), s("c")}), answer({}), "Błędna odpowiedź serwera"},
    {"Command136", [](TVeskClient &c, Files &) { QString second; const QString r = c.Command136(QStringLiteral("c"), second); return r + u'|' + second; },
     bytes({b(136), s("c")}), answer({"a", "b"}), "a|b"},
    {"DeletingMark", [](TVeskClient &c, Files &) { return c.DeletingMark(QStringLiteral("t"), u'X'); },
     bytes({b(140), b(1), s("t"), s("X")}), answer({"m"}), "m"},
    {"DeletingMarkTwoLines", [](TVeskClient &c, Files &) { return c.DeletingMark(QStringLiteral("t"), u'X'); },
     bytes({b(140), b(1), s("t"), s("X")}), answer({"m", "n"}), "Błędna odpowiedź serwera"},
    {"DeletingSelect", [](TVeskClient &c, Files &) { return c.DeletingSelect(QStringLiteral("t")); },
     bytes({b(140), b(3), s("t")}), answer({""}), ""},
    {"DeletingCancel", [](TVeskClient &c, Files &) { return c.DeletingCancel(QStringLiteral("t")); },
     bytes({b(140), b(2), s("t")}), answer({""}), ""},
    {"DeletingProtocol", [](TVeskClient &c, Files &) { QString io = QStringLiteral("in"); const QString r = c.DeletingProtocol(QStringLiteral("t"), io); return r + u'|' + io; },
     bytes({b(140), b(4), s("t"), s("in")}), answer({"", "out"}), "|out"},
    {"DeletingCancelProtocol", [](TVeskClient &c, Files &) { return c.DeletingCancelProtocol(QStringLiteral("t")); },
     bytes({b(140), b(5), s("t")}), answer({""}), ""},
    {"DeletingDefaults1", [](TVeskClient &c, Files &) { QString io = QStringLiteral("in"); TVeskClient::DeletingDefaults d; const QString r = c.DeletingDefaults1(QStringLiteral("t"), io, d); return r + u'|' + describe(d.flag) + u'|' + d.text + u'|' + io; },
     bytes({b(140), b(7), s("t"), s("in")}), answer({"", "A", "txt", "out"}), "|true|txt|out"},
    {"DeletingDefaults2", [](TVeskClient &c, Files &) { QString io = QStringLiteral("in"); TVeskClient::DeletingDefaults d; const QString r = c.DeletingDefaults2(QStringLiteral("t"), io, d); return r + u'|' + describe(d.flag) + u'|' + d.text + u'|' + io + u'|' + QString::number(d.first) + u'|' + QString::number(d.second); },
     bytes({b(140), b(7), s("t"), s("in")}), answer({"", "N", "txt", "out", "5", "6"}), "|false|txt|out|5|6"},
    {"DeletingDefaults2FourLines", [](TVeskClient &c, Files &) { QString io = QStringLiteral("in"); TVeskClient::DeletingDefaults d; return c.DeletingDefaults2(QStringLiteral("t"), io, d); },
     bytes({b(140), b(7), s("t"), s("in")}), answer({"", "A", "txt", "out"}), "Błędna odpowiedź serwera"},
    {"DeletingDo", [](TVeskClient &c, Files &) { return c.DeletingDo(QStringLiteral("a"), QStringLiteral("b"), 1, 2); },
     bytes({b(140), b(6), s("a"), s("b"), i(1), i(2)}), answer({"ok"}), "ok"},
    {"DeletingBarcodeFourLines", [](TVeskClient &c, Files &) { QString id; const QString r = c.DeletingBarcode(QStringLiteral("123"), id); return r + u'|' + id; },
     bytes({b(140), b(8), s("123")}), answer({"", "a", "b", "EGZ1"}), "|EGZ1"},
    {"DeletingBarcodeTwoLines", [](TVeskClient &c, Files &) { QString id; const QString r = c.DeletingBarcode(QStringLiteral("123"), id); return r + u'|' + id; },
     bytes({b(140), b(8), s("123")}), answer({"", "a"}), "Błędna odpowiedź serwera|"},
    {"ScontrumMark", [](TVeskClient &c, Files &) { return c.ScontrumMark(3, QStringLiteral("t")); },
     bytes({b(141), b(2), b(3), s("t")}), answer({""}), ""},
    {"ScontrumHole", [](TVeskClient &c, Files &) { return c.ScontrumHole(3, QStringLiteral("t")); },
     bytes({b(141), b(3), b(3), s("t")}), answer({"luka"}), "luka"},
    {"ChangePasswordWithoutSeed", [](TVeskClient &c, Files &) { return c.ChangePassword(QStringLiteral("nowe")); },
     bytes({b(134), s("nowe")}), answer({""}), ""},
    {"ChangePasswordNoLine", [](TVeskClient &c, Files &) { return c.ChangePassword(QStringLiteral("nowe")); },
     bytes({b(134), s("nowe")}), answer({}), "Błędna odpowiedź serwera"},
    {"Ping", [](TVeskClient &c, Files &) { return c.Ping(QStringLiteral("x")); }, bytes({b(254), s("x")}), answer({"x"}), ""},
    {"PingOtherText", [](TVeskClient &c, Files &) { return c.Ping(QStringLiteral("x")); }, bytes({b(254), s("x")}), answer({"y"}), "Błąd komunikacji"},
    {"PingTwoLines", [](TVeskClient &c, Files &) { return c.Ping(QStringLiteral("x")); }, bytes({b(254), s("x")}), answer({"x", "x"}), "Zła wielkość odpowiedzi"},
    {"GetEpr", [](TVeskClient &c, Files &) { return withAnswer(c, &TVeskClient::GetEpr, QStringLiteral("KS")); },
     bytes({b(200), b('F'), s("KS")}), kTwoLines, kTwoLinesResult},
    {"GetAct", [](TVeskClient &c, Files &) { return withAnswer(c, &TVeskClient::GetAct, QStringLiteral("KS")); },
     bytes({b(200), b('A'), s("KS")}), kTwoLines, kTwoLinesResult},
    {"NewRecord", [](TVeskClient &c, Files &) { return withAnswer(c, &TVeskClient::NewRecord, QStringLiteral("KS")); },
     bytes({b(200), b('N'), s("KS")}), kTwoLines, kTwoLinesResult},
    {"OpenRecord", [](TVeskClient &c, Files &) { return withAnswer(c, &TVeskClient::OpenRecord, QStringLiteral("12")); },
     bytes({b(200), b('O'), s("12")}), kTwoLines, kTwoLinesResult},
    {"LeaveRecord", [](TVeskClient &c, Files &) { return withAnswer(c, &TVeskClient::LeaveRecord, QStringLiteral("12")); },
     bytes({b(200), b('X'), s("12")}), answer({""}), "1:"},
    {"SaveRecord", [](TVeskClient &c, Files &) { return withAnswer(c, &TVeskClient::SaveRecord, QStringLiteral("12"), QStringLiteral("245Z.1.1.1.1=^aLalka\r")); },
     bytes({b(200), b('U'), s("12"), s("245Z.1.1.1.1=^aLalka\r")}), answer({"", "12"}), "2:|12"},
    {"CheckRecord", [](TVeskClient &c, Files &) { return withAnswer(c, &TVeskClient::CheckRecord, QStringLiteral("12"), QStringLiteral("a=b\r")); },
     bytes({b(200), b('T'), s("12"), s("a=b\r")}), answer({"Bledy", "Brak tytulu\r245Z.1.1.1.1"}), "2:Bledy|Brak tytulu\r245Z.1.1.1.1"},
    {"DeleteRecord", [](TVeskClient &c, Files &) { return withAnswer(c, &TVeskClient::DeleteRecord, QStringLiteral("12")); },
     bytes({b(200), b('D'), s("12")}), answer({""}), "1:"},
    {"Help", [](TVeskClient &c, Files &) { return withAnswer(c, &TVeskClient::Help, QStringLiteral("a"), QStringLiteral("b")); },
     bytes({b(200), b('H'), s("a"), s("b")}), kTwoLines, kTwoLinesResult},
    {"SaveHelp", [](TVeskClient &c, Files &) { return withAnswer(c, &TVeskClient::SaveHelp, QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")); },
     bytes({b(200), b('I'), s("a"), s("b"), s("c")}), answer({""}), "1:"},
    {"UpdateCollection", [](TVeskClient &c, Files &) { TAnswer a; c.UpdateCollection(7, QStringLiteral("t"), a); return describe(a); },
     bytes({b(200), b('G'), i(7), s("t")}), answer({""}), "1:"},
    {"UpdateList", [](TVeskClient &c, Files &) { return withAnswer(c, &TVeskClient::UpdateList, QStringLiteral("a"), QStringLiteral("b")); },
     bytes({b(200), b('L'), s("a"), s("b")}), answer({""}), "1:"},
    {"SortComponents", [](TVeskClient &c, Files &) { return withAnswer(c, &TVeskClient::SortComponents, QStringLiteral("12"), QStringLiteral("k")); },
     bytes({b(200), b('S'), s("12"), s("k")}), answer({""}), "1:"},
    {"Booking", [](TVeskClient &c, Files &) { return c.Booking(QStringLiteral("&q=1")); },
     bytes({b(38), s("&client=VESK_TCP&q=1")}), s("ok=1").bytes, "ok=1"},
    {"GetPersonFormular", [](TVeskClient &c, Files &) { TAnswer a; c.GetPersonFormular(a); return describe(a); },
     bytes({b(150), b(11)}), kTwoLines, kTwoLinesResult},
    {"OpenPerson", [](TVeskClient &c, Files &) { return withAnswer(c, &TVeskClient::OpenPerson, QStringLiteral("a")); }, bytes({b(150), b(1), s("a")}), kTwoLines, kTwoLinesResult},
    {"NewPerson", [](TVeskClient &c, Files &) { return withAnswer(c, &TVeskClient::NewPerson, QStringLiteral("a")); }, bytes({b(150), b(3), s("a")}), kTwoLines, kTwoLinesResult},
    {"LeavePerson", [](TVeskClient &c, Files &) { return withAnswer(c, &TVeskClient::LeavePerson, QStringLiteral("a")); }, bytes({b(150), b(12), s("a")}), kTwoLines, kTwoLinesResult},
    {"DeletePerson", [](TVeskClient &c, Files &) { return withAnswer(c, &TVeskClient::DeletePerson, QStringLiteral("a")); }, bytes({b(150), b(4), s("a")}), kTwoLines, kTwoLinesResult},
    {"PersonQuery31", [](TVeskClient &c, Files &) { return withAnswer(c, &TVeskClient::PersonQuery31, QStringLiteral("a"), QStringLiteral("b")); }, bytes({b(150), b(31), s("a"), s("b")}), kTwoLines, kTwoLinesResult},
    {"PersonQuery2", [](TVeskClient &c, Files &) { return withAnswer(c, &TVeskClient::PersonQuery2, QStringLiteral("a"), QStringLiteral("b")); }, bytes({b(150), b(2), s("a"), s("b")}), kTwoLines, kTwoLinesResult},
    {"PersonQuery19", [](TVeskClient &c, Files &) { return withAnswer(c, &TVeskClient::PersonQuery19, QStringLiteral("a"), QStringLiteral("b")); }, bytes({b(150), b(19), s("a"), s("b")}), kTwoLines, kTwoLinesResult},
    {"PersonQuery10", [](TVeskClient &c, Files &) { return withAnswer(c, &TVeskClient::PersonQuery10, QStringLiteral("a")); }, bytes({b(150), b(10), s("a")}), kTwoLines, kTwoLinesResult},
    {"PersonQuery6", [](TVeskClient &c, Files &) { return withAnswer(c, &TVeskClient::PersonQuery6, QStringLiteral("a")); }, bytes({b(150), b(6), s("a")}), kTwoLines, kTwoLinesResult},
    {"PersonQuery29", [](TVeskClient &c, Files &) { return withAnswer(c, &TVeskClient::PersonQuery29, QStringLiteral("a"), QStringLiteral("b")); }, bytes({b(150), b(29), s("a"), s("b")}), kTwoLines, kTwoLinesResult},
    {"PersonQuery26", [](TVeskClient &c, Files &) { return withAnswer(c, &TVeskClient::PersonQuery26, QStringLiteral("a"), QStringLiteral("b")); }, bytes({b(150), b(26), s("a"), s("b")}), kTwoLines, kTwoLinesResult},
    {"PersonQuery25", [](TVeskClient &c, Files &) { return withAnswer(c, &TVeskClient::PersonQuery25, QStringLiteral("a")); }, bytes({b(150), b(25), s("a")}), kTwoLines, kTwoLinesResult},
    {"Lend", [](TVeskClient &c, Files &) { return withAnswer(c, &TVeskClient::Lend, QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")); }, bytes({b(150), b(7), s("a"), s("b"), s("c")}), kTwoLines, kTwoLinesResult},
    {"OperationDate", [](TVeskClient &c, Files &) { return withAnswer(c, &TVeskClient::OperationDate, QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")); }, bytes({b(150), b(22), s("a"), s("b"), s("c")}), kTwoLines, kTwoLinesResult},
    {"Return", [](TVeskClient &c, Files &) { return withAnswer(c, &TVeskClient::Return, QStringLiteral("a")); }, bytes({b(150), b(8), s("a")}), kTwoLines, kTwoLinesResult},
    {"ReturnBad", [](TVeskClient &c, Files &) { return withAnswer(c, &TVeskClient::ReturnBad, QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")); }, bytes({b(150), b(21), s("a"), s("b"), s("c")}), kTwoLines, kTwoLinesResult},
    {"Reserve", [](TVeskClient &c, Files &) { return withAnswer(c, &TVeskClient::Reserve, QStringLiteral("a"), QStringLiteral("b")); }, bytes({b(150), b(9), s("a"), s("b")}), kTwoLines, kTwoLinesResult},
    {"ChangeReservation", [](TVeskClient &c, Files &) { return withAnswer(c, &TVeskClient::ChangeReservation, QStringLiteral("a"), QStringLiteral("b")); }, bytes({b(150), b(30), s("a"), s("b")}), kTwoLines, kTwoLinesResult},
    {"DeleteReservation", [](TVeskClient &c, Files &) { return withAnswer(c, &TVeskClient::DeleteReservation, QStringLiteral("a")); }, bytes({b(150), b(14), s("a")}), kTwoLines, kTwoLinesResult},
    {"Prolong", [](TVeskClient &c, Files &) { return withAnswer(c, &TVeskClient::Prolong, QStringLiteral("a"), QStringLiteral("b")); }, bytes({b(150), b(13), s("a"), s("b")}), kTwoLines, kTwoLinesResult},
    {"SetReservationState", [](TVeskClient &c, Files &) { return withAnswer(c, &TVeskClient::SetReservationState, QStringLiteral("a"), QStringLiteral("b")); }, bytes({b(150), b(15), s("a"), s("b")}), kTwoLines, kTwoLinesResult},
    {"DivertReservation", [](TVeskClient &c, Files &) { TAnswer a; c.DivertReservation(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"), a); return describe(a); }, bytes({b(150), b(34), s("a"), s("b"), s("c"), s("d")}), kTwoLines, kTwoLinesResult},
    {"Book", [](TVeskClient &c, Files &) { return withAnswer(c, &TVeskClient::Book, QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")); }, bytes({b(150), b(20), s("a"), s("b"), s("c")}), kTwoLines, kTwoLinesResult},
    {"ProlongBooking", [](TVeskClient &c, Files &) { return withAnswer(c, &TVeskClient::ProlongBooking, QStringLiteral("a"), QStringLiteral("b")); }, bytes({b(150), b(33), s("a"), s("b")}), kTwoLines, kTwoLinesResult},
    {"DeleteBooking", [](TVeskClient &c, Files &) { return withAnswer(c, &TVeskClient::DeleteBooking, QStringLiteral("a")); }, bytes({b(150), b(16), s("a")}), kTwoLines, kTwoLinesResult},
    {"ChangePayment", [](TVeskClient &c, Files &) { return withAnswer(c, &TVeskClient::ChangePayment, QStringLiteral("a"), QStringLiteral("b")); }, bytes({b(150), b(17), s("a"), s("b")}), kTwoLines, kTwoLinesResult},
    {"MoneySixTexts", [](TVeskClient &c, Files &) { TAnswer a; c.Money(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("f"), a); return describe(a); },
     bytes({b(150), b(18), s("a"), s("b"), s("c"), s("d"), s("e"), s("f")}), kTwoLines, kTwoLinesResult},
    {"Circulation23", [](TVeskClient &c, Files &) { TAnswer a; c.Circulation23(a); return describe(a); }, bytes({b(150), b(23)}), kTwoLines, kTwoLinesResult},
    {"SendMonit", [](TVeskClient &c, Files &) { return withAnswer(c, &TVeskClient::SendMonit, QStringLiteral("a"), QStringLiteral("b")); }, bytes({b(150), b(24), s("a"), s("b")}), kTwoLines, kTwoLinesResult},
    {"GetOptions", [](TVeskClient &c, Files &) { TAnswer a; c.GetOptions(a); return describe(a); }, bytes({b(150), b(27)}), kTwoLines, kTwoLinesResult},
    {"SetOptions", [](TVeskClient &c, Files &) { return withAnswer(c, &TVeskClient::SetOptions, QStringLiteral("a")); }, bytes({b(150), b(28), s("a")}), kTwoLines, kTwoLinesResult},
    {"Circulation32", [](TVeskClient &c, Files &) { TAnswer a; c.Circulation32(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"), a); return describe(a); }, bytes({b(150), b(32), s("a"), s("b"), s("c"), s("d")}), kTwoLines, kTwoLinesResult},
    {"Registry", [](TVeskClient &c, Files &) { TAnswer a; c.Registry(QStringLiteral("a"), 5, a); return describe(a); }, bytes({b(151), b(73), s("a"), i(5)}), kTwoLines, kTwoLinesResult},
    {"GetRegistry", [](TVeskClient &c, Files &) { return withAnswer(c, &TVeskClient::GetRegistry, QStringLiteral("a")); }, bytes({b(151), b(86), s("a")}), kTwoLines, kTwoLinesResult},
};
// clang-format on

class EveryOperation : public testing::TestWithParam<Operation> {};

} // namespace

// Each row runs against its own harness, so a row that leaves the client broken or the peer with
// unread bytes cannot affect the next row.
TEST_P(EveryOperation, SendsItsRequestAndReadsItsAnswer)
{
    // The reference returned by GetParam stays valid for the whole test.
    const Operation &operation = GetParam();
    ClientHarness harness;
    // The harness has already exchanged the handshake. Checking it first ensures that the bytes
    // taken below are the operation's request alone, and a failed handshake stops the row before
    // its call can block.
    ASSERT_EQ(harness.handshake, ClientHarness::handshakeBytes());
    // Created after the handshake check, so each row gets an unwritten target and a freshly
    // written picture.
    Files files;
    // Scripted before the call because the call sends its request and then waits for the reply, so
    // the peer must already know what to answer.
    harness.expect(operation.request, operation.answer);
    const QString result = operation.call(*harness.client, files);
    // Takes as many bytes as the expected request, within the given wait bound. Comparing spaced
    // hex strings makes a mismatch show which byte differs.
    EXPECT_EQ(harness.peer.take(int(operation.request.size()), 2000).toHex(' '), operation.request.toHex(' '));
    EXPECT_EQ(result, operation.result);
    // A well-formed answer, even one the client turns into an error text, must not mark the
    // connection broken. The client's error text is streamed to explain the failure.
    EXPECT_FALSE(harness.client->IsBroken()) << harness.client->GetErrorText().toStdString();
    // errors gathers what the client reported through its error callback. No row's answer is
    // expected to produce a report.
    EXPECT_TRUE(harness.errors.isEmpty()) << harness.errors.join(u'\n').toStdString();
}

// Instantiates one test per row, named after the row's name field rather than its index, so a
// failing operation is identifiable in the output.
INSTANTIATE_TEST_SUITE_P(Table, EveryOperation, testing::ValuesIn(kOperations),
                         [](const auto &testInfo) { return std::string(testInfo.param.name); });

// Every operation returns at once on a broken connection, without touching the socket.
TEST(BrokenConnection, EveryOperationReturnsAtOnce)
{
    // Not parameterized: one test loops over every row, so a failure is tied to its row by the
    // name streamed below.
    for (const Operation &operation : kOperations) {
        // A fresh harness per row, so one row's broken state does not carry into the next.
        ClientHarness harness;
        // Setting an error text on the connection is what leaves it broken here. The handshake has
        // already happened, so anything the peer receives afterwards came from the operation.
        harness.client->connection()->setErrorText(QStringLiteral("Zerwane połączenie"));
        // Rows that read or write local files still receive their Files, even though nothing
        // should go out on the socket.
        Files files;
        // The result is ignored. Only what reaches the socket matters here, so rows whose result
        // would differ on a broken connection need no separate expectation.
        operation.call(*harness.client, files);
        // The row's name is streamed because the loop, not googletest, tells the rows apart.
        EXPECT_EQ(harness.peer.takeAll(0), QByteArray()) << operation.name;
    }
}
