#pragma once

#include "records/files/ScanSettings.h"
#include "records/filesgui/ImageHistory.h"

#include <QDialog>
#include <QImage>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class ScannerAccess;
class ScanPreview;

// "VESK - Skanowanie dokumentu": a page scanned from a chosen source in a chosen colour mode and
// resolution, shown scaled in the preview with its size and the size of its JPEG form; a
// rectangle drawn on the preview can be cut out, the last 10 states stepped through, the picture
// saved as JPEG or attached to the record. Without any scanner the window says "Brak sterownika
// Twain." and offers nothing to scan.
class TOknoSkanowania : public QDialog
{
    Q_OBJECT
public:
    TOknoSkanowania(ScannerAccess &scanner, ScanSettings &settings, QWidget *parent = nullptr);
    ~TOknoSkanowania() override;

    // Shows the window modally; true when "Dołącz do rekordu" wrote the picture as JPEG to the file.
    // The window's geometry goes into the settings when it closes.
    bool runForFile(const QString &targetFile);

    // "czarno-biały", "odc. szarości", "kolor RGB", … for a mode the source names (its own name
    // when it is none of these).
    static QString modeCaption(const QString &mode);
    static QString noScannerText(); // "Brak sterownika Twain."

    // --- what the buttons do, and what the window shows ----------------------------------------
    void chooseSource(int index);
    bool scan();
    void crop();
    void undo();
    void redo();
    // "Zapisz" to this file (the save dialog is asked when empty); false when it was not written.
    bool saveJpeg(const QString &file = {});
    // "Dołącz do rekordu": the picture written to the target file and the window closed.
    bool attach();
    void showOptions();
    // The rectangle a drag from one pixel to another covers, both pixels included.
    static QRect spanning(const QPoint &from, const QPoint &to);
    // The selection in the picture's pixels (empty: none).
    void setSelection(const QRect &rect);
    QRect selection() const;

    const QImage &picture() const { return m_picture; }
    const ImageHistory &history() const { return m_history; }
    QComboBox *sourceBox() const { return m_sources; }
    QComboBox *modeBox() const { return m_modes; }
    QComboBox *resolutionBox() const { return m_resolutions; }
    QPushButton *button(const QString &caption) const;
    QLabel *statusLabel() const { return m_status; }
    QWidget *preview() const;
    QString widthText() const;
    QString heightText() const;
    QString jpegSizeText() const;
    QString selectionText() const;

    // Who asks where "Zapisz" writes (a save dialog unless set).
    using FileChooser = std::function<QString()>;
    void setSaveChooser(FileChooser chooser) { m_saveChooser = std::move(chooser); }
    // Who shows the options window (the options window unless set); true when settings changed.
    using OptionsRunner = std::function<bool(ScanSettings &)>;
    void setOptionsRunner(OptionsRunner runner) { m_optionsRunner = std::move(runner); }

    static QByteArray jpegBytes(const QImage &image);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void showPicture(const QImage &image);
    void updateTexts();
    void rememberGeometry();
    bool askDriverOptions();

    ScannerAccess &m_scanner;
    ScanSettings &m_settings;
    QComboBox *m_sources;
    QComboBox *m_modes;
    QComboBox *m_resolutions;
    ScanPreview *m_preview;
    QLabel *m_status;
    QLabel *m_width;
    QLabel *m_height;
    QLabel *m_jpegSize;
    QLabel *m_selectionSize;
    QList<QPushButton *> m_buttons;
    QImage m_picture;
    qint64 m_jpegLength = 0;
    ImageHistory m_history;
    QString m_target;
    bool m_attached = false;
    FileChooser m_saveChooser;
    OptionsRunner m_optionsRunner;
};
