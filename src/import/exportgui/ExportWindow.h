#pragma once

#include "import/export/ExportChoices.h"

#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;
class QRadioButton;

// "Eksport rekordów": the window of "Rekord" → "Eksportuj", where the cataloguer chooses which
// collection goes out, in which layout and character set, and into which file. What the choices
// mean lives in ExportChoices; a choice that cannot be carried out is said and the window stays.
class ExportWindow : public QDialog
{
    Q_OBJECT
public:
    // Asks for the file to write in the layout chosen; empty when none was chosen.
    using FileChooser = std::function<QString(MarcFileWriter::Layout layout)>;

    ExportWindow(const ExportChoices &initial, int localCount, bool remoteExists, FileChooser fileChooser,
                 QWidget *parent = nullptr);

    ExportChoices choices() const;

    QRadioButton *localButton() const { return m_local; }
    QRadioButton *remoteButton() const { return m_remote; }
    QRadioButton *isoButton() const { return m_iso; }
    QRadioButton *xmlButton() const { return m_xml; }
    QRadioButton *utf8Button() const { return m_utf8; }
    QRadioButton *marc8Button() const { return m_marc8; }
    QLineEdit *fileField() const { return m_file; }
    QPushButton *exportButton() const { return m_export; }

private:
    void layoutChanged();
    void chooseFile();
    void tryAccept();

    int m_localCount;
    bool m_remoteExists;
    FileChooser m_chooseFile;
    QRadioButton *m_local;
    QRadioButton *m_remote;
    QRadioButton *m_iso;
    QRadioButton *m_xml;
    QRadioButton *m_utf8;
    QRadioButton *m_marc8;
    QLineEdit *m_file;
    QPushButton *m_export;
};
