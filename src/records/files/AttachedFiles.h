#pragma once

#include <QString>

class TVeskClient;

// What the commands on a record's attached files need of the window that offers them.
class AttachedFilesHost
{
public:
    virtual ~AttachedFilesHost() = default;

    // The working folder; fetched files go to a private folder inside it.
    virtual QString workingFolder() const = 0;
    // The picture window over a JPEG or PNG file.
    virtual void showPicture(const QString &file) = 0;
    // Any other file: through the file-type table (FileTypes::open) unless a host says otherwise.
    virtual bool openDocument(const QString &file);
    // The open dialog with the filter "Dowolny plik|*.*"; empty when cancelled.
    virtual QString chooseFile() = 0;
    // The scanning window over `targetFile`; true when the user attached the scan (then the file
    // holds it).
    virtual bool scanPage(const QString &targetFile) = 0;
    // A yes/no question whose default is "Nie"; Messages unless a host says otherwise.
    virtual bool confirm(const QString &question);
    // The record's display shows what changed.
    virtual void refreshRecord(const QString &recordKey) = 0;
};

// The commands on one attached file of a record (the files popup of the main window). The record
// is given by its key. Transfers run through TBlobChange behind the progress window; a message of
// the server is shown as an error.
namespace AttachedFiles {

// Show: the file is fetched into the private folder as "tmp." + its safe extension (OpenRule),
// its type settled, and a JPG, JPEG or PNG file shown in the picture window, any other opened
// through the host. False when nothing was shown.
bool show(TVeskClient &client, AttachedFilesHost &host, const QString &recordKey, const QString &name);
// As show, for a protected file fetched with parameters (name "|" value "|" …): a message the
// server returns instead of the file is shown as an error.
bool showWithParameters(TVeskClient &client, AttachedFilesHost &host, const QString &recordKey, const QString &name,
                        const QString &parameters);
// Add: a file the user chooses is added to the record.
void add(TVeskClient &client, AttachedFilesHost &host, const QString &recordKey);
// Replace: a file the user chooses becomes the content of the file of this name (or is added
// under it).
void replace(TVeskClient &client, AttachedFilesHost &host, const QString &recordKey, const QString &name);
// Scan: the scanning window writes "skan_tmp.jpg" in the working folder; an attached scan is added
// to the record. The temporary file is deleted either way.
void scan(TVeskClient &client, AttachedFilesHost &host, const QString &recordKey);
// Delete, after "Plik " + name + " zostanie usunięty. Czy jesteś pewien?" answered "Tak".
void remove(TVeskClient &client, AttachedFilesHost &host, const QString &recordKey, const QString &name);

// The question asked before deleting.
QString deleteQuestion(const QString &name);
// Whether the picture window shows a file of this local name (JPG, JPEG or PNG, any case).
bool isPicture(const QString &fileName);
// The program's private folder for fetched files inside the working folder, made (readable by the
// user only) when first asked for; empty when it cannot be made.
QString privateFolder(const QString &workingFolder);
// The scan's temporary file in the working folder.
QString scanFile(const QString &workingFolder);

} // namespace AttachedFiles
