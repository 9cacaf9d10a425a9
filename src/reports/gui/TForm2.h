#pragma once

#include "session/ProgramSettings.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class my_save;
class tbl_report;

// The preview of a table report ("Przygotowanie zestawienia", then the report's title): one page
// at a time, with printing and, for reports that may be saved, "Zapisz" in every saved form.
class TForm2 : public QWidget
{
    Q_OBJECT
public:
    struct Options {
        bool withSave = false;         // "Zapisz" shown
        QString printer;               // print straight to this printer, without the dialog
        QString printerSettingsFile;   // that printer's settings file
    };

    // `window` keeps the window's place and size and the report font ("ZESTAWIENIA"); it is read
    // here and written when the window closes.
    TForm2(std::unique_ptr<tbl_report> report, ProgramSettings::ReportWindow &window, const QString &reportFont,
           const Options &options, QWidget *parent = nullptr);
    ~TForm2() override;

    tbl_report &report() { return *m_report; }
    // The page shown (from 0) and the number of pages on screen.
    int pageIndex() const { return m_page; }
    int pageCount() const;
    const QImage &shownPage() const { return m_image; }

    void showPage(int index);
    void print();
    // Saves in the form whose filter is given ("Zestawienie VESK (SRP)|*.srp", …); false with the
    // message shown.
    bool saveAs(const QString &fileName, const QString &filter);
    QStringList saveFilters() const;

    // "Zapisz" asks for a file through this (replaced by tests): the start (the file name "raport"
    // in the folder reports were last saved into, or the working folder) and the savers' filters
    // ("Caption|*.ext"); the file chosen and the index of the filter chosen, none when cancelled.
    struct SaveChoice {
        QString fileName;
        int filter = 0;
    };
    std::function<std::optional<SaveChoice>(QWidget *parent, const QString &start, const QStringList &filters)> askSaveFile;
    // The save dialog itself.
    static std::optional<SaveChoice> askWithDialog(QWidget *parent, const QString &start, const QStringList &filters);
    // What "Zapisz" does.
    void save();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void updateButtons();
    void showMessages();

    std::unique_ptr<tbl_report> m_report;
    ProgramSettings::ReportWindow &m_window;
    Options m_options;
    std::vector<std::unique_ptr<my_save>> m_savers;
    QStringList m_pendingMessages;
    QImage m_image;
    int m_page = 0;
    QScrollArea *m_scroll = nullptr;
    QLabel *m_picture = nullptr;
    QProgressBar *m_gauge = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_first = nullptr;
    QPushButton *m_previous = nullptr;
    QPushButton *m_next = nullptr;
    QPushButton *m_last = nullptr;
};
