/*
 * Builds a CatalogueDescription for one connected client. load parses the text after "&struktura="
 * in the server parameters with fromStructure; when that marker is absent, it fills the
 * description by walking the server's special indexes with walk. fromStructure reads each kind of
 * element through StructureText, turns "x" elements into index cursors tied to the given client,
 * and stops at the first malformed number with its error text set. After either path, load sets
 * the authority style from the database type and server version, and appends a remote-collection
 * cursor when there are criteria.
 */
#include "session/catalogue/DescriptionLoader.h"
#include "session/catalogue/StructureText.h"

#include "net/TVeskClient.h"

#include <QSet>

namespace {

const QString kStructureMarker = QStringLiteral("&struktura=");

// Builds a cursor that stands on no entry yet; indexCode is narrowed to quint8.
vesk_order cursor(TVeskClient *client, const QString &label, int indexCode, int mode, const QString &restriction = {},
                  const QString &authorityFile = {})
{
    vesk_order order;
    order.label = label;
    order.client = client;
    order.indexCode = quint8(indexCode);
    order.mode = mode;
    order.restriction = restriction;
    order.authorityFile = authorityFile;
    return order;
}

// A number of the structure text; a malformed one fails the whole description.
bool number(const QString &text, const char *element, qint32 &value, QString &error)
{
    bool ok = false;
    // Blanks around the number are allowed, e.g. " 12 " gives 12; an empty text or one with
    // letters fails.
    value = text.trimmed().toInt(&ok);
    if (!ok)
        error = QStringLiteral("Błędna liczba \"%1\" w elemencie \"%2\" opisu katalogu").arg(text, QString::fromUtf8(element));
    return ok;
}

} // namespace

DescriptionLoader::DescriptionLoader(TVeskClient &client, DatabaseType type) : m_client(client), m_type(type)
{
}


bool DescriptionLoader::load(CatalogueDescription &description)
{
    // The description and the error are cleared first, so a failed load leaves neither half-filled
    // data nor an old message.
    description.clear();
    m_error.clear();
    const QString &parameters = m_client.serverParameters();
    const qsizetype marker = parameters.indexOf(kStructureMarker);
    bool ok = true;
    // Only the text after the first marker is parsed; walking the indexes cannot fail, so ok stays
    // true on that path.
    if (marker >= 0)
        ok = fromStructure(parameters.mid(marker + kStructureMarker.size()), &m_client, description, m_error);
    else
        loadByWalking(description);
    if (!ok) {
        // Cleared again, so a structure text that failed halfway leaves nothing from the elements
        // read before the bad one.
        description.clear();
        return false;
    }
    // Only Vesk1 servers can use the old authority style, and the "wersja" parameter is compared
    // as text, character by character, against the fixed string.
    description.oldStyleAuthority = m_type == DatabaseType::Vesk1
                                    && m_client.serverParameter(QStringLiteral("wersja")) >= QStringLiteral("2003.11.25");
    // The remote-collection cursor (index 99, mode 0) comes last, and only when some criterion
    // exists, on either path.
    if (!description.criteria.isEmpty())
        description.indexes << cursor(&m_client, remoteCollectionLabel(), kRemoteCollectionIndex, 0);
    return true;
}

bool DescriptionLoader::fromStructure(const QString &structure, TVeskClient *client, CatalogueDescription &description,
                                      QString &error)
{
    StructureText text(structure);
    // Unbalanced braces fail before any element is read, so the description stays empty.
    if (!text.isWellFormed()) {
        error = QStringLiteral("Niezamknięty nawias w opisie katalogu");
        return false;
    }
    for (const QString &value : text.takeList(QStringLiteral("x"))) {
        StructureText x(value);
        qint32 tab = 0;
        qint32 ind = 0;
        const QString label = x.take(QStringLiteral("nam"));
        // A bad "tab" or "ind" returns false with the element name in the error; elements added
        // before it stay until load clears them.
        if (!number(x.take(QStringLiteral("tab")), "x", tab, error) || !number(x.take(QStringLiteral("ind")), "x", ind, error))
            return false;
        // Each "x" becomes a cursor over index "tab" in mode "ind", restricted by "pre" and tied
        // to the "khw" authority file.
        description.indexes << cursor(client, label, tab, ind, x.take(QStringLiteral("pre")), x.take(QStringLiteral("khw")));
    }
    for (const QString &value : text.takeList(QStringLiteral("w"))) {
        StructureText w(value);
        vesk_KHW file;
        file.id = w.take(QStringLiteral("id"));
        file.name = w.take(QStringLiteral("nam"));
        // The "x" elements nested in a "w" are the authority file's own indexes; they are not
        // turned into cursors.
        for (const QString &indexValue : w.takeList(QStringLiteral("x"))) {
            StructureText x(indexValue);
            vesk_KHW_index index;
            index.name = x.take(QStringLiteral("nam"));
            if (!number(x.take(QStringLiteral("tab")), "w", index.indexCode, error)
                || !number(x.take(QStringLiteral("ind")), "w", index.mode, error))
                return false;
            index.restriction = x.take(QStringLiteral("pre"));
            file.indexes << index;
        }
        description.authorityFiles << file;
    }

    // Criteria of type "INDEX" take what they lack from "ixf", wherever it stands in the text.
    StructureText ixf(text.take(QStringLiteral("ixf")));
    const QString indexParameters = ixf.take(QStringLiteral("par"));
    const QString indexAction = ixf.take(QStringLiteral("act"));
    for (const QString &value : text.takeList(QStringLiteral("q"))) {
        StructureText q(value);
        vesk_criterium criterion;
        criterion.name = q.take(QStringLiteral("nam"));
        criterion.type = q.take(QStringLiteral("typ"));
        criterion.parameters = q.take(QStringLiteral("par"));
        criterion.action = q.take(QStringLiteral("act"));
        criterion.authorityFile = q.take(QStringLiteral("khw"));
        criterion.options = q.take(QStringLiteral("opt"));
        // Only INDEX criteria take the "ixf" defaults, and only for fields left empty, so a
        // criterion's own "par" or "act" wins.
        if (criterion.type == QStringLiteral("INDEX")) {
            if (criterion.parameters.isEmpty())
                criterion.parameters = indexParameters;
            if (criterion.action.isEmpty())
                criterion.action = indexAction;
        }
        description.criteria << criterion;
    }
    for (const QString &value : text.takeList(QStringLiteral("s")))
        description.searchStructures << StructureText(value).take(QStringLiteral("nam"));
    for (const QString &value : text.takeList(QStringLiteral("sd")))
        description.sortOrders << StructureText(value).take(QStringLiteral("nam"));

    for (const QString &value : text.takeList(QStringLiteral("f"))) {
        StructureText f(value);
        vesk_format format;
        format.name = f.take(QStringLiteral("nam"));
        format.type = f.take(QStringLiteral("typ"));
        qint32 id = 0;
        if (!number(f.take(QStringLiteral("id")), "f", id, error))
            return false;
        // The id is read as a 32-bit number and then narrowed to qint16.
        format.id = qint16(id);
        description.formats << format;
    }
    for (const QString &value : text.takeList(QStringLiteral("r"))) {
        StructureText r(value);
        vesk_report report;
        report.name = r.take(QStringLiteral("nam"));
        report.formatList = r.take(QStringLiteral("fat"));
        report.language = r.take(QStringLiteral("lan"));
        report.icon = r.take(QStringLiteral("ico"));
        // hasWindow depends only on whether takeOut yields a value; without one, the "win" value
        // is kept in its place.
        const std::optional<QString> parameters = r.takeOut(QStringLiteral("par"));
        const QString window = r.take(QStringLiteral("win"));
        report.hasWindow = !parameters.has_value();
        report.parametersOrWindow = parameters ? *parameters : window;
        report.action = r.take(QStringLiteral("act"));
        report.options = r.take(QStringLiteral("opt"));
        qint32 id = 0;
        if (!number(r.take(QStringLiteral("id")), "r", id, error))
            return false;
        report.id = qint16(id);
        description.reports << report;
    }
    for (const QString &value : text.takeList(QStringLiteral("p"))) {
        StructureText p(value);
        vesk_programm program;
        program.name = p.take(QStringLiteral("nam"));
        program.id = p.take(QStringLiteral("id"));
        program.parameters = p.take(QStringLiteral("par"));
        program.action = p.take(QStringLiteral("act"));
        program.options = p.take(QStringLiteral("opt"));
        program.callName = p.take(QStringLiteral("cal"));
        program.after = p.take(QStringLiteral("aft"));
        program.application = p.take(QStringLiteral("app"));
        program.formatList = p.take(QStringLiteral("fat"));
        description.programs << program;
    }
    for (const QString &value : text.takeList(QStringLiteral("c"))) {
        StructureText c(value);
        // A braced initialiser evaluates its elements left to right, so "nam" is taken before
        // "id".
        description.filters << vesk_filter{c.take(QStringLiteral("nam")), c.take(QStringLiteral("id"))};
    }
    return true;
}

template<typename Visit>
void DescriptionLoader::walk(int indexCode, int mode, const QString &restriction, Visit visit)
{
    QSet<QString> seen;
    // Selector 0 is used throughout, and each step asks for the entry after the previous key with
    // the same mode and restriction.
    auto entry = m_client.GetFirstEntry(indexCode, 0, mode, restriction);
    while (entry) {
        const QString key = entry->line(1);
        // A server that hands out the same key again would keep the walk going for ever.
        if (seen.contains(key))
            break;
        seen.insert(key);
        visit(*entry);
        entry = m_client.GetNextEntry(indexCode, 0, mode, key, restriction);
    }
}

void DescriptionLoader::loadByWalking(CatalogueDescription &description)
{
    if (m_type == DatabaseType::Vesk1) {
        // Vesk1 servers without a structure text get fixed cursors labelled "autor" and "tytuł"
        // first, then one per entry of index 8 under restriction "051", then the further fixed
        // cursors.
        description.indexes << cursor(&m_client, QStringLiteral("autor"), 2, 2) << cursor(&m_client, QStringLiteral("tytuł"), 3, 2);
        walk(8, 1, QStringLiteral("051"), [&](const TVeskRecord &entry) {
            description.indexes << cursor(&m_client, entry.line(3).trimmed(), 4, 2, entry.line(2).left(1));
        });
        description.indexes << cursor(&m_client, QStringLiteral("impreza"), 13, 2) << cursor(&m_client, QStringLiteral("wydawca"), 7, 2)
                            << cursor(&m_client, QStringLiteral("identyfikator"), 6, 3)
                            << cursor(&m_client, QStringLiteral("sygnatura"), 6, 4) << cursor(&m_client, QStringLiteral("numer"), 1, 1);
    } else {
        walk(20, 1, QString(), [&](const TVeskRecord &entry) {
            description.indexes << cursor(&m_client, entry.line(3).trimmed(), 21, 5, entry.line(2));
        });
    }
    // Criteria, formats and reports are walked for every database type; walked criteria are always
    // of type INDEX and carry no parameters or action.
    walk(98, 1, QString(), [&](const TVeskRecord &entry) {
        vesk_criterium criterion;
        criterion.type = QStringLiteral("INDEX");
        criterion.name = entry.line(2);
        criterion.authorityFile = entry.line(3);
        description.criteria << criterion;
    });
    walk(11, 1, QString(), [&](const TVeskRecord &entry) {
        description.formats << vesk_format{qint16(entry.line(1).toInt()), entry.line(3), entry.line(2)};
    });
    walk(97, 1, QString(), [&](const TVeskRecord &entry) {
        vesk_report report;
        report.id = qint16(entry.line(1).toInt());
        report.name = entry.line(2);
        report.language = entry.line(3);
        report.icon = entry.line(4);
        report.parametersOrWindow = entry.line(5);
        report.hasWindow = report.parametersOrWindow.isEmpty();
        if (entry.count > 5)
            report.options = entry.line(6);
        description.reports << report;
    });
}
