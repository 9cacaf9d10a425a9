#pragma once

#include "browse/IndexActionRouter.h"
#include "browse/IndexSource.h"

#include <QMainWindow>

#include <memory>

class LMBrowser;
class QComboBox;
class QLineEdit;
class vesk_files;

// A window over one open catalogue that shows one index at a time in a browser: the developers'
// way of paging through what a server sends, before the program's main window exists.
class ViewerWindow : public QMainWindow
{
    Q_OBJECT
public:
    ViewerWindow(vesk_files &catalogue, const QString &workingFolder, int cellHeight = 60, QWidget *parent = nullptr);
    ~ViewerWindow() override;

    // Shows the index with this label (or short name); false when the catalogue has none such.
    bool showIndex(const QString &label);
    // Shows the entries in the display format with this number.
    void setFormat(int selector);
    LMBrowser *browser() const { return m_browser; }

private:
    void showIndexAt(int position);
    void search();
    // "Powiększ klatki" and "Zmniejsz klatki".
    void zoomCells(double factor);

    vesk_files &m_catalogue;
    IndexActionRouter m_router;
    std::unique_ptr<vesk_serwer> m_source;
    LMBrowser *m_browser = nullptr;
    QComboBox *m_indexes;
    QComboBox *m_formats;
    QLineEdit *m_searchText;
    int m_cellHeight;
};
