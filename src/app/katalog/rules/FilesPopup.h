#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The popup of "Pliki multimedialne" for the record of the "Idź do" field: "Dodaj plik" with the
// names of the files a record of its kind may carry, "Usuń plik" and "Pobierz plik" with the files
// it carries.
class FilesPopup
{
public:
    struct AddItem {
        enum class Action {
            Named,   // replaces or adds the file of this name
            AnyFile, // "załącznik do rekordu": a file the user picks
            Scan,    // "skan dokumentu": a scanned page
        };
        QString caption;
        Action action = Action::Named;
        QString fileName; // for Named
    };

    // Asks the server for "BlobStructure" or "BlobList" of a key; its answer as the server gave it.
    using ServerList = std::function<QString(const QString &recordKey)>;

    // serverParameters is the whole parameter string, whose structure text may name the files of
    // each kind ("blob" elements); the kind is the key's first character. When it names none for
    // the kind and the server ("wersja") is new enough, the server is asked (blobStructure). When
    // no name is found either way, "Dodaj plik" offers any file and a scan.
    static QList<AddItem> addItems(const QString &serverParameters, const QString &recordKey,
                                   const QString &serverVersion, const ServerList &blobStructure);
    // The names of the files the record carries, for "Usuń plik" and "Pobierz plik".
    static QStringList carriedFiles(const QString &recordKey, const ServerList &blobList);

    // The "blob" elements of a structure text: the names of the files records of this kind may carry.
    static QStringList namesOfKind(const QString &serverParameters, const QString &kind);
    // A name list of the server: names each followed by "|". Any other answer (a message) holds none.
    static QStringList nameList(const QString &answer);
};
