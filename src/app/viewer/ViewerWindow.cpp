/*
 * Builds a window over one open catalogue: a toolbar with index and display-format combo boxes, a
 * search field and zoom actions, and below it one LMBrowser. Every index switch replaces both the
 * vesk_serwer source and the browser over it, carrying the current cell height over. All sources
 * share one IndexActionRouter, whose handlers are plugged once in the constructor. Combo box
 * signals, the search field and the public setFormat and showIndex all end in showIndexAt.
 */
#include "app/viewer/ViewerWindow.h"

#include "browse/gui/EntryActions.h"
#include "browse/gui/LMBrowser.h"
#include "session/catalogue/vesk_files.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>

#include <cmath>

ViewerWindow::ViewerWindow(vesk_files &catalogue, const QString &workingFolder, int cellHeight, QWidget *parent)
    : QMainWindow(parent), m_catalogue(catalogue), m_cellHeight(cellHeight)
{
    setWindowTitle(QStringLiteral("Przeglądanie indeksu - ") + catalogue.address());
    auto *bar = addToolBar(QStringLiteral("Indeks"));
    bar->setMovable(false);
    bar->addWidget(new QLabel(QStringLiteral("Indeks: ")));
    m_indexes = new QComboBox;
    // The combo keeps the order of description().indexes, so a combo position is also the position
    // showIndexAt takes.
    for (const vesk_order &order : catalogue.description().indexes)
        m_indexes->addItem(order.label);
    bar->addWidget(m_indexes);
    bar->addWidget(new QLabel(QStringLiteral("  Widok: ")));
    m_formats = new QComboBox;
    for (const vesk_format &format : catalogue.description().formats)
        m_formats->addItem(format.name, format.id);
    bar->addWidget(m_formats);
    bar->addSeparator();
    m_searchText = new QLineEdit;
    m_searchText->setPlaceholderText(QStringLiteral("tekst do wyszukania"));
    bar->addWidget(m_searchText);
    auto *searchButton = new QPushButton(QStringLiteral("Szukaj"));
    bar->addWidget(searchButton);
    bar->addSeparator();
    // Example: a 60-pixel cell becomes 75 after one enlargement and returns to 60 after one
    // reduction.
    bar->addAction(QStringLiteral("Powiększ klatki"), this, [this] { zoomCells(1.25); });
    bar->addAction(QStringLiteral("Zmniejsz klatki"), this, [this] { zoomCells(0.8); });

    connect(m_indexes, &QComboBox::currentIndexChanged, this, &ViewerWindow::showIndexAt);
    connect(m_formats, &QComboBox::currentIndexChanged, this, [this](int position) {
        setFormat(m_formats->itemData(position).toInt());
    });
    connect(searchButton, &QPushButton::clicked, this, &ViewerWindow::search);
    connect(m_searchText, &QLineEdit::returnPressed, this, &ViewerWindow::search);

    // A Select action shows the entry's record number, or a note that the entry has no record.
    m_router.plug(IndexAction::Kind::Select, [this](const IndexAction &, const EntryRecord &record) {
        statusBar()->showMessage(record.displayNumber.isEmpty() ? QStringLiteral("Wpis bez rekordu")
                                                                : QStringLiteral("Rekord ") + record.displayNumber);
    });
    // Pictures are plugged only when the catalogue has a client; the condition given always
    // answers true.
    if (TVeskClient *client = catalogue.client())
        EntryActions::plugPictures(m_router, *client, workingFolder, [] { return true; }, this);
    EntryActions::plugOutsidePrograms(m_router, workingFolder);
    resize(760, 560);
    // With no indexes no browser is made, so search and zoom do nothing.
    if (!catalogue.description().indexes.empty())
        showIndexAt(0);
}

ViewerWindow::~ViewerWindow()
{
    // Members are destroyed before the QMainWindow base deletes its children, so without this the
    // source would go while the browser still uses it.
    delete m_browser; // before the source it browses
}

bool ViewerWindow::showIndex(const QString &label)
{
    const auto &indexes = m_catalogue.description().indexes;
    for (qsizetype i = 0; i < indexes.size(); ++i)
        if (indexes[i].label == label || indexes[i].indexName == label) {
            m_indexes->setCurrentIndex(int(i));
            // Called directly as well, because setCurrentIndex emits no signal when the combo
            // already shows this position.
            showIndexAt(int(i));
            return true;
        }
    return false;
}

void ViewerWindow::zoomCells(double factor)
{
    // The stored height changes only when the browser accepts the new one.
    if (m_browser && m_browser->set_cell_height(int(std::lround(m_browser->cellHeight() * factor))))
        m_cellHeight = m_browser->cellHeight();
}

void ViewerWindow::setFormat(int selector)
{
    // An unknown selector gives -1; the selector is then still set and the index redisplayed.
    const int position = m_formats->findData(selector);
    // When the combo must move, the real work happens in the second call the signal makes, where
    // position equals the current index.
    if (position >= 0 && position != m_formats->currentIndex()) {
        m_formats->setCurrentIndex(position); // comes back here through the combo box
        return;
    }
    m_catalogue.setSelector(selector);
    // The current index is rebuilt so that the browser shows its entries under the new selector.
    showIndexAt(m_indexes->currentIndex());
}

void ViewerWindow::showIndexAt(int position)
{
    const auto &indexes = m_catalogue.description().indexes;
    // A position outside the list, such as -1 from the combo, is ignored.
    if (position < 0 || position >= indexes.size())
        return;
    // Actions reach the browser through the application's event queue, never from inside its own
    // event handlers, so the old browser may go at once, and its source after it.
    if (m_browser) {
        // The old browser's height is kept so that zooming carries over to the new one.
        m_cellHeight = m_browser->cellHeight();
        delete m_browser;
        m_browser = nullptr;
    }
    // Assigning here destroys the previous source, which is safe only because its browser is
    // already gone.
    m_source = std::make_unique<vesk_serwer>(m_catalogue, indexes[position], &m_router);
    m_browser = new LMBrowser(*m_source, false, std::nullopt, m_cellHeight, this);
    setCentralWidget(m_browser);
    m_browser->setFocus();
}

void ViewerWindow::search()
{
    if (!m_browser || !m_source)
        return;
    // Nothing moves when the source finds no key for the text.
    if (const std::optional<QString> key = m_source->searchText(m_searchText->text()))
        m_browser->go_to(*key);
}
