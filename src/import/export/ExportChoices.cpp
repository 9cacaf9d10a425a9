/*
 * Turns the export dialog's choices into a CatalogueExport::Target, checks them before the export
 * starts, and writes the summary shown afterwards. problem gives the first reason the export
 * cannot start, and an empty string when it can. exportSummary reads an Outcome.
 */
#include "import/export/ExportChoices.h"

#include "session/messages/PolishPlural.h"

#include <QFileInfo>

namespace {

// Beyond this many notes the summary says how many more there were.
constexpr int kNotesShown = 20;

} // namespace

QString ExportChoices::extension(MarcFileWriter::Layout layout)
{
    return layout == MarcFileWriter::Layout::MarcXml ? QStringLiteral("xml") : QStringLiteral("mrc");
}

QString ExportChoices::fileFilter(MarcFileWriter::Layout layout)
{
    return layout == MarcFileWriter::Layout::MarcXml ? QStringLiteral("MARC XML (*.xml);;Dowolny plik (*)")
                                                     : QStringLiteral("MARC 21 ISO 2709 (*.mrc *.iso);;Dowolny plik (*)");
}

CatalogueExport::Target ExportChoices::target() const
{
    CatalogueExport::Target target;
    target.layout = layout;
    // The chosen encoding is used only where encodingChoosable allows; otherwise UTF-8.
    target.encoding = encodingChoosable() ? encoding : MarcEncoding::Utf8;
    target.path = path.trimmed();
    // An extension is added only when the name has none: "wynik" with MARC XML becomes
    // "wynik.xml", while "wynik.dat" stays as it is.
    if (!target.path.isEmpty() && QFileInfo(target.path).suffix().isEmpty())
        target.path += u'.' + extension(layout);
    return target;
}

QString ExportChoices::problem(int localCount, bool remoteExists) const
{
    // The checks run in this order and only the first problem is returned.
    if (source == Source::LocalCollection && localCount <= 0)
        return QStringLiteral("Kolekcja lokalna jest pusta");
    if (source == Source::RemoteCollection && !remoteExists)
        return QStringLiteral("Brak kolekcji zdalnej");
    if (path.trimmed().isEmpty())
        return QStringLiteral("Nie wskazano pliku eksportu");
    if (QFileInfo(path.trimmed()).isDir())
        return QStringLiteral("Wskazano folder zamiast pliku: ") + path.trimmed();
    return {};
}

QString exportSummary(const CatalogueExport::Outcome &outcome, const QString &path)
{
    QString text;
    // A stop takes precedence over an error, and either means the file was not written. The count
    // of failed records is added in every case.
    if (outcome.stopped)
        text = QStringLiteral("Eksport przerwano; plik ") + path + QStringLiteral(" nie został zapisany.");
    else if (!outcome.error.isEmpty())
        text = QStringLiteral("Eksport nie powiódł się; plik ") + path + QStringLiteral(" nie został zapisany.\r\n") + outcome.error;
    else
        text = QStringLiteral("Zapisano ") + PolishPlural::records(outcome.written) + QStringLiteral(" w pliku ") + path + u'.';
    if (outcome.failed > 0)
        text += QStringLiteral("\r\nNie wyeksportowano: ") + PolishPlural::records(outcome.failed) + u'.';
    // At most 20 notes are listed; with 25 the text ends "… i 5 dalszych uwag."
    const qsizetype shown = std::min<qsizetype>(outcome.messages.size(), kNotesShown);
    if (shown > 0)
        text += QStringLiteral("\r\n\r\n") + outcome.messages.mid(0, shown).join(QStringLiteral("\r\n"));
    if (outcome.messages.size() > shown)
        text += QStringLiteral("\r\n… i %1 dalszych uwag.").arg(outcome.messages.size() - shown);
    return text;
}
