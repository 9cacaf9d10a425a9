// Feeds arbitrary bytes, as the working file of a "KARTA" or "ETYKIETA" report the server writes,
// to the reader of catalogue cards and to the hand-over of labels. Cards must hold the file's own
// lines and no separators; the label hand-over must start only the configured program, with only
// the working file and a label file of the configured name with a number, whatever the file's
// first line says.
#include "FuzzSupport.h"

#include "net/WireText.h"
#include "reports/kinds/LabelHandOver.h"
#include "reports/kindsgui/TKartaKatalogowa.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using FuzzSupport::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    const QStringList lines = EscapedAnsi::decode(bytes).split(u'\n');
    const QList<QStringList> cards = TKartaKatalogowa::cardsOf(lines);
    qsizetype taken = 0;
    for (const QStringList &card : cards) {
        require(!card.isEmpty());
        for (const QString &line : card) {
            require(!line.trimmed().isEmpty());
            require(lines.contains(line));
        }
        taken += card.size();
    }
    require(taken <= lines.size());

    static QTemporaryDir folder;
    require(folder.isValid());
    static const QString labels = folder.filePath(QStringLiteral("NAKLEJKI.DAT"));
    static const bool layouts = [] {
        for (const char *name : {"NAKLEJKI1.DAT", "NAKLEJKI12.DAT"}) {
            QFile file(folder.filePath(QString::fromLatin1(name)));
            require(file.open(QIODevice::WriteOnly));
            file.write("uklad\r\n");
        }
        return true;
    }();
    (void)layouts;
    const QString working = folder.filePath(QStringLiteral("report.tmp"));
    {
        QFile file(working);
        require(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    const QString program = QStringLiteral("/opt/naklejki/druk");
    QString started;
    QStringList given;
    const LabelHandOver::Outcome outcome =
        LabelHandOver::handOver(working, labels, program, [&](const QString &p, const QStringList &arguments, const QString &) {
            started = p;
            given = arguments;
            return true;
        });
    if (outcome.ok()) {
        require(started == program);
        require(!given.isEmpty() && given.last() == QFileInfo(working).absoluteFilePath());
        for (const QString &argument : given) {
            require(QFileInfo(argument).absolutePath() == QFileInfo(folder.path()).absoluteFilePath());
            require(argument == given.last() || QFileInfo(argument).fileName().startsWith(QStringLiteral("NAKLEJKI")));
        }
    } else {
        require(started.isEmpty());
    }
    return 0;
}
